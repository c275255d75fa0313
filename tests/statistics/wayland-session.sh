#!/usr/bin/env bash
# Sourced by the whole-program checks on Wayland compositors, after tray-session.sh: a
# headless compositor on a private runtime folder, the native clients it shows.
#
# Sets XDG_RUNTIME_DIR (a folder of the scratch folder), WAYLAND_DISPLAY and, for Sway,
# SWAYSOCK. Compositors that refuse to run as root (Sway) run as "nobody" when the
# script is root; the clients and the program may stay root, which can reach any socket.

as_compositor_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/compositor" "$@"
  else
    env HOME="$work/compositor" "$@"
  fi
}

make_runtime_dir() {
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" "$work/compositor"
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown nobody:nogroup "$XDG_RUNTIME_DIR" "$work/compositor"
  fi
}

# start_sway: Sway on the headless backend with software rendering, no input devices
# and no XWayland.
start_sway() {
  make_runtime_dir
  cat >"$work/sway.conf" <<CONF
xwayland disable
output HEADLESS-1 resolution 1280x800
CONF
  chmod 644 "$work/sway.conf"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    as_compositor_user sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  tray_pids+=($!)
  wait_for 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1 && [ -S "$XDG_RUNTIME_DIR/wayland-1" ]' 20 \
    "Sway did not start: $(tail -5 "$work/sway.log")"
  export WAYLAND_DISPLAY=wayland-1
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
  export SWAYSOCK
}

# sway_focus APP_ID: gives the window of that app id the focus.
sway_focus() { swaymsg "[app_id=\"$1\"] focus" >/dev/null; }
# sway_has APP_ID: whether a window of that app id is in the tree.
sway_has() { swaymsg -t get_tree | grep -q "\"app_id\": \"$1\""; }
