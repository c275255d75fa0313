#!/usr/bin/env bash
# Installs what the program needs to build, run and be tested on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev
  libplist-dev libplist++-dev libplist-utils libsqlite3-dev sqlite3
  libxcb1-dev libxcb-ewmh-dev libxcb-xinput-dev libxcb-res0-dev libxcb-screensaver0-dev
  libatspi2.0-dev at-spi2-core dbus dbus-x11
  fonts-inter
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox tint2 xdotool x11-utils x11-apps xterm imagemagick
  python3 openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
