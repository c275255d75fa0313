#!/usr/bin/env bash
# Installs the Debian 12 or 13 packages the program needs: what building and running take
# (./scripts/run.sh), and with --tests also the test toolchain (./scripts/test.sh).
# Uses sudo when not root; with neither, says what is missing and what to run.
# A new package goes into the set that needs it, with a line on what for.
set -euo pipefail

# The release, from os-release: a few packages are named differently on each.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
case $release in
  # qt6-charts-dev needs Qt's OpenGL CMake package, which Debian 12's qt6-base-dev does not
  # bring; Debian 13's has it (and only provides the old name).
  bookworm) qt_opengl_dev=(libqt6opengl6-dev) ;;
  *) qt_opengl_dev=() ;;
esac

# Building and running the program, including the headless session run.sh starts when
# there is no display (Xvfb, openbox, tint2; xdpyinfo, xprop and xdotool wait for them).
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev "${qt_opengl_dev[@]}" qt6-svg-dev libgl-dev
  libplist-dev libsqlite3-dev
  # libblkid reads disk labels where udev's by-label links are missing.
  libblkid-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-xinput-dev libxcb-res0-dev libxcb-screensaver0-dev
  # sd-bus: the page check's calls on the accessibility bus, and the bounded probe of that
  # bus before Qt's accessibility bridge may connect to it.
  libsystemd-dev
  at-spi2-core dbus
  # Wayland sessions: the client library, the protocol files and their scanner, Qt's
  # Wayland platform plugin.
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols qt6-wayland
  fonts-inter
  # xdg-open: Qt hands it the companion's links, once the program found their handler.
  xdg-utils
  # xfonts-base: only recommended by the X server, yet the server's own fonts come from it.
  xvfb xfonts-base openbox tint2 xdotool x11-utils
)

# The tests, benchmarks and screenshot scripts, on top of the above.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # libdbus: the tests' fake browsers on their private buses.
  libdbus-1-dev
  libplist++-dev libplist-utils sqlite3 dbus-x11
  # xcalc is in x11-apps; xterm's fonts come from xfonts-base.
  xauth x11-apps xterm imagemagick
  # lxqt-panel: a status-notifier host that takes no XEmbed icons (the late-panel check).
  lxqt-panel
  # xfce4-panel: a light panel whose tray is both XEmbed and status notifier (the tint check).
  xfce4-panel
  # xrandr: two monitors on one Xvfb screen (the work-area check).
  x11-xserver-utils
  python3 openssl
  # scripts/idle-cost.sh: conky beside the program (the same name on Debian 12 and 13) and
  # the DAMAGE client library of its probe of what reaches the X server.
  conky-std libxcb-damage0-dev
  # scripts/idle-cost.sh: gkrellm with its default charts, the second peer beside the program.
  gkrellm
  # bwrap: a window's client in a private pid namespace, as Flatpak runs programs.
  bubblewrap
  # unshare and mount (the favicon test's private certificate folder), mkfs.ext4 (the
  # external-disk screenshot): present on a standard install, named so a slim one has them.
  util-linux mount e2fsprogs
  chromium
  # The page-reading check against a second real browser
  # (scripts/browser-typing-check.sh --browser firefox-esr).
  firefox-esr
  # localedef: the number texts are tested under a German locale.
  locales
  # The live layout check (scripts/layouts-check.sh) builds bridges, veth pairs and tun
  # devices in private network namespaces (iproute2) and btrfs loop images (btrfs-progs).
  iproute2 btrfs-progs
  # The hanging-mount check: a FUSE file system that holds its requests like a dead
  # network mount (the library to build it, fusermount3 and the kernel module's helpers).
  libfuse3-dev fuse3
  # Wayland, tests only: a headless Sway with swaymsg, a native terminal (foot), a
  # virtual keyboard (wtype) and the program's clock moved on (faketime) for the idle
  # check; setpriv (util-linux) runs Sway as nobody when the tests run as root.
  sway foot wtype faketime
  # Wayland, tests only: KWin for the Plasma check (about 140 packages, 40 MB to fetch,
  # 183 MB installed).
  kwin-wayland
  # GNOME Shell, tests only: run headless by scripts/lib/gnome-session.sh (about 150
  # packages).
  gnome-shell
  # The AppIndicator extension, GNOME Shell's status-notifier host (the GNOME item check).
  gnome-shell-extension-appindicator
)

packages=("${run_packages[@]}")
tests=false
if [ "${1:-}" = "--tests" ]; then
  tests=true
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_locale=false
if $tests && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then need_locale=true; fi
[ ${#missing[@]} -eq 0 ] && ! $need_locale && exit 0

steps=()
[ ${#missing[@]} -gt 0 ] && steps+=("apt-get update && apt-get install -y --no-install-recommends ${missing[*]}")
$need_locale && steps+=("localedef -i de_DE -f UTF-8 de_DE.UTF-8")
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    what=${missing[*]:+packages ${missing[*]}}
    $need_locale && what="${what:+$what and }the de_DE.UTF-8 locale"
    echo "install-deps: missing $what; as root run: $(IFS=';'; echo "${steps[*]}" | sed 's/;/ \&\& /g')" >&2
    exit 1
  fi
  as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if $need_locale; then "${as_root[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8; fi
