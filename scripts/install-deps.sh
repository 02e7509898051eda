#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Brindle
# needs.  Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-serialport-dev qt6-svg-dev
  libgl-dev libsqlite3-dev sqlite3 libzint-dev libcurl4-openssl-dev libssl-dev
  libxlsxwriter-dev libgtest-dev libgmock-dev
  fonts-liberation fonts-dejavu-core
  python3 python3-dbf python3-dbfread libdbd-xbase-perl poppler-utils openssl curl ca-certificates
  xvfb xauth cups cups-bsd cups-client printer-driver-cups-pdf bindfs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
