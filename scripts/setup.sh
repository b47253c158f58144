#!/usr/bin/env bash
# Installs everything Dudavavo needs to build, run and test on Debian 12.
# Idempotent and non-interactive; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libbenchmark-dev libexpat1-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-translations-l10n libqt6sql6-sqlite libgl-dev libzip-dev libsodium-dev
  fonts-liberation2 fontconfig
  shared-mime-info libssl3 ca-certificates openssl
  poppler-utils xvfb xauth x11-utils
  libcups2-dev cups-daemon cups-client
  dpkg-dev file desktop-file-utils appstream xdg-utils libfile-mimeinfo-perl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
