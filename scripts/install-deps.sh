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
  # xfonts-base: only recommended by the X server, yet xterm and the server's own
  # fonts come from it; xcalc is in x11-apps, xprop/xwininfo/xdpyinfo in x11-utils.
  xvfb xauth xfonts-base openbox tint2 xdotool x11-utils x11-apps xterm imagemagick
  python3 openssl
  # unshare and mount (the favicon test's private certificate folder), mkfs.ext4 (the
  # external-disk screenshot): present on a standard install, named so a slim one has them.
  util-linux mount e2fsprogs
  chromium
  # Test group: the page-reading check against a second real browser
  # (scripts/browser-typing-check.sh --browser firefox-esr).
  firefox-esr
  locales
  # Machine layouts: libblkid reads disk labels where udev's by-label links are missing;
  # the live layout check (scripts/layouts-check.sh) builds bridges, veth pairs and tun
  # devices in private network namespaces (iproute2) and btrfs loop images (btrfs-progs).
  libblkid-dev iproute2 btrfs-progs
  # Wayland sessions. Build and run: the client library, the protocol files and their
  # scanner, Qt's Wayland platform plugin.
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols qt6-wayland
  # Wayland, tests only: a headless Sway with swaymsg, a native terminal (foot), a
  # virtual keyboard (wtype) and the program's clock moved on (faketime) for the idle
  # check; setpriv (util-linux) runs Sway as nobody when the tests run as root.
  sway foot wtype faketime
  # Wayland, tests only: KWin for the Plasma check (about 140 packages, 40 MB to fetch,
  # 183 MB installed; its install took 2 min 50 s on a busy shared machine).
  kwin-wayland
  # Wayland, tests only: Firefox as a native Wayland client in the Sway check.
  firefox-esr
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
