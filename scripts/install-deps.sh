#!/usr/bin/env bash
# Installs what the program needs to build, run and be tested on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
  libplist-dev libplist++-dev libplist-utils libsqlite3-dev sqlite3
  libxcb1-dev libxcb-ewmh-dev libxcb-xinput-dev libxcb-res0-dev libxcb-screensaver0-dev
  libatspi2.0-dev at-spi2-core dbus dbus-x11
  fonts-inter
  libgtest-dev libgmock-dev libbenchmark-dev
  # xfonts-base: only recommended by the X server, yet xterm and the server's own
  # fonts come from it; xcalc is in x11-apps, xprop/xwininfo/xdpyinfo in x11-utils.
  xvfb xauth xfonts-base openbox tint2 xdotool x11-utils x11-apps xterm imagemagick
  python3 openssl
  # unshare and mount (the favicon test's private certificate folder), mkfs.ext4 (the
  # external-disk screenshot): present on a standard install, named so a slim one has them.
  util-linux mount e2fsprogs
  chromium
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number texts are tested under a German locale (a comma as decimal separator).
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
