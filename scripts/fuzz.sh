#!/usr/bin/env bash
# Builds the workbook readers' libFuzzer harnesses into ./build-fuzz (clang,
# ASan + UBSan) and runs each for the given seconds (default 600), one after
# another, from a seed corpus made of the test fixtures. Findings are written
# to build-fuzz/findings/<format>/; the corpora grow in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=build-fuzz
bash scripts/setup.sh
# The fuzzers need clang and its sanitizer runtime; only this script does.
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed'; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DDUDAVAVO_FUZZ=ON -DDUDAVAVO_BUILD_TESTS=OFF -DDUDAVAVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel 2 --target fuzz_xls fuzz_xlsx fuzz_ods
rm -rf "$build/seeds"
python3 fuzz/make_seeds.py tests/fixtures "$build/seeds"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for format in xls xlsx ods; do
    mkdir -p "$build/corpus/$format" "$build/findings/$format"
    "$build/fuzz_$format" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=200000 \
        -artifact_prefix="$build/findings/$format/" "$build/corpus/$format" "$build/seeds/$format" || status=1
done
exit $status
