#!/usr/bin/env bash
# Sourced by the whole-program checks on Wayland compositors, after tray-session.sh: a
# headless compositor on a private runtime folder, the native clients it shows.
#
# Sets XDG_RUNTIME_DIR (a folder of the scratch folder), WAYLAND_DISPLAY and, for Sway,
# SWAYSOCK. Compositors that refuse to run as root (Sway) run as "nobody" when the
# script is root; the clients and the program stay root, reach the compositor's sockets
# by their full paths and get a runtime folder of their own (Firefox refuses to run as
# root with a runtime folder of another user).

# as_compositor_user COMMAND...: runs it, in the background, as the compositor's user; sets
# compositor_pid. Each step execs the next, so the pid is the compositor's own and
# stopping it stops the compositor (a backgrounded shell function would be a subshell
# of its own, and only that would end).
as_compositor_user() {
  local as=(env HOME="$work/compositor")
  [ "$(id -u)" -eq 0 ] && as=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as[@]}")
  "${as[@]}" "$@" &
  compositor_pid=$!
  tray_pids+=($compositor_pid)
}

# make_runtime_dir [for-nobody]
make_runtime_dir() {
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" "$work/compositor"
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ "${1:-}" = for-nobody ] && [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown nobody:nogroup "$XDG_RUNTIME_DIR" "$work/compositor"
  fi
}

# start_sway: Sway on the headless backend with software rendering, no input devices
# and no XWayland.
start_sway() {
  make_runtime_dir for-nobody
  cat >"$work/sway.conf" <<CONF
xwayland disable
output HEADLESS-1 resolution 1280x800
CONF
  chmod 644 "$work/sway.conf"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    as_compositor_user sway -c "$work/sway.conf" >"$work/sway.log" 2>&1
  wait_for 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1 && [ -S "$XDG_RUNTIME_DIR/wayland-1" ]' 20 \
    "Sway did not start"
  export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-1
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
  export SWAYSOCK
  export XDG_RUNTIME_DIR=$work/client-runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# sway_focus APP_ID: gives the window of that app id the focus.
sway_focus() { swaymsg "[app_id=\"$1\"] focus" >/dev/null; }
# sway_has APP_ID: whether a window of that app id is in the tree.
sway_has() { swaymsg -t get_tree | grep -q "\"app_id\": \"$1\""; }

# start_kwin: KWin on its virtual backend with software compositing, no lock screen and
# no global shortcuts, on the script's session bus. The installed binary carries a file
# capability that a container may refuse to grant; a copy without it runs the same.
start_kwin() {
  make_runtime_dir
  cp /usr/bin/kwin_wayland "$work/kwin_wayland"
  QT_LOGGING_RULES="kwin_scripting.debug=true" KWIN_COMPOSE=Q QT_QUICK_BACKEND=software "$work/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts \
    --no-kactivities --socket wayland-kwin --width 1280 --height 800 >"$work/kwin.log" 2>&1 &
  tray_pids+=($!)
  wait_for '[ -S "$XDG_RUNTIME_DIR/wayland-kwin" ] && dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1' 30 \
    "KWin did not start"
  export WAYLAND_DISPLAY=wayland-kwin
}

# kwin_script NAME TEXT: runs a KWin script once. KWin runs a started script later, not
# within the start call: it is unloaded only once its last line has said so in kwin.log,
# or on a loaded machine it can be unloaded before it ran.
kwin_script() {
  printf '%s\n%s\n' "$2" "print('$1 ran');" >"$work/$1.js"
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript \
    string:"$work/$1.js" string:"$1" >/dev/null
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null
  wait_for "grep -q '$1 ran' \"\$work/kwin.log\"" 20 "KWin did not run its script $1"
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript string:"$1" >/dev/null
}
kwin_has_count=0
# kwin_has APP_ID: whether KWin manages a window of that application id (its script's
# answer is a line of kwin.log).
kwin_has() {
  kwin_has_count=$((kwin_has_count + 1))
  local tag="has$kwin_has_count"
  kwin_script "$tag" "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
var n = 0;
for (var i = 0; i < all.length; ++i) if (String(all[i].resourceClass) === '$1') ++n;
print('$tag: ' + n + ' windows');"
  for _ in $(seq 1 10); do
    grep -q "$tag: [1-9][0-9]* windows" "$work/kwin.log" && return 0
    grep -q "$tag: 0 windows" "$work/kwin.log" && return 1
    sleep 0.1
  done
  return 1
}
kwin_focus_count=0
# kwin_focus APP_ID: activates the window of that application id (kwin.log tells how many
# windows the script saw).
kwin_focus() {
  kwin_focus_count=$((kwin_focus_count + 1))
  kwin_script "focus$kwin_focus_count" "var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
print('focus $1 among ' + all.length + ' windows');
for (var i = 0; i < all.length; ++i) if (String(all[i].resourceClass) === '$1') {
  if ('activeWindow' in workspace) workspace.activeWindow = all[i]; else workspace.activeClient = all[i]; }"
}

# start_shared_bus: a session bus that the compositor's user may join too (its bar hosts
# the status items), in the scratch folder; sets DBUS_SESSION_BUS_ADDRESS.
start_shared_bus() {
  chmod 755 "$work"
  cat >"$work/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus.address" >/dev/null 2>&1 &
  DBUS_PID=$!
  wait_for '[ -s "$work/bus.address" ]' 30 "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# start_sway_desktop BAR POSITION: Sway as a user would see it, in a window of the
# script's X server (its pointer and keyboard are Sway's), with XWayland and a bar (swaybar
# or waybar, whose tray is the status-notifier host) at the top or bottom. Sets
# APP_DISPLAY (the XWayland display the program runs on), WAYLAND_DISPLAY, SWAYSOCK,
# XDG_SESSION_TYPE and the program's own runtime folder.
start_sway_desktop() {
  make_runtime_dir for-nobody
  start_shared_bus
  local bar="bar {
  position $2
}"
  if [ "$1" = waybar ]; then
    mkdir -p "$work/waybar"
    cat >"$work/waybar/config" <<CONF
{ "layer": "top", "position": "$2", "height": 30, "modules-left": ["sway/workspaces"], "modules-right": ["tray"],
  "tray": { "icon-size": 22, "spacing": 4 } }
CONF
    printf '* { font-family: sans-serif; font-size: 13px; }\nwindow#waybar { background: #2b303b; color: #ffffff; }\n' >"$work/waybar/style.css"
    # Started as its users start it, rather than as Sway's bar.
    bar="exec waybar -c $work/waybar/config -s $work/waybar/style.css >$work/waybar.log 2>&1"
    : >"$work/waybar.log"
    chmod 666 "$work/waybar.log"
  fi
  : >"$work/xwayland-display"
  chmod 666 "$work/xwayland-display"
  cat >"$work/sway.conf" <<CONF
xwayland force
output X11-1 resolution 1280x800 position 0 0
$bar
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null; echo \$DISPLAY >$work/xwayland-display'
CONF
  chmod 644 "$work/sway.conf"
  WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS \
    XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR as_compositor_user sway -c "$work/sway.conf" >"$work/sway.log" 2>&1
  wait_for '[ -s "$work/xwayland-display" ] && ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1' 30 "Sway did not start"
  APP_DISPLAY=$(head -n1 "$work/xwayland-display")
  export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-1 XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
  export SWAYSOCK
  export XDG_RUNTIME_DIR=$work/client-runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Sway's window on the script's X server, where the pointer and keys are given: the
  # output's size, at its place on the screen.
  local at=""
  for _ in $(seq 1 100); do
    at=$(xwininfo -root -tree 2>/dev/null | grep -o '1280x800+[-0-9]*+[-0-9]* *+[-0-9]*+[-0-9]*' | head -1 || true)
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || fail "no window of Sway on the X server"
  at=${at##* +}
  desktop_x=${at%%+*} desktop_y=${at#*+}
}
