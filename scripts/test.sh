#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: once as built for use, then
# again under AddressSanitizer and UndefinedBehaviorSanitizer, where any finding
# fails its test (the packaging checks run once, on the build for use).
# DUDAVAVO_SANITIZE=0 skips the second run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}
(cd "$build" && ctest --output-on-failure --timeout 300)

if [ "${DUDAVAVO_SANITIZE:-1}" != 0 ]; then
  san=${SANITIZE_BUILD_DIR:-build-asan}
  cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDUDAVAVO_BUILD_BENCH=OFF -DDUDAVAVO_PACKAGE_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  cmake --build "$san" --parallel "$(nproc)"
  # Leaks are not checked: Qt and fontconfig keep caches until exit.
  cd "$san"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure --timeout 600
fi
