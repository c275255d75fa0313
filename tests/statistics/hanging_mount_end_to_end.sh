#!/usr/bin/env bash
# The whole program on a real X server with application folders on mounts that stop
# answering, as a network mount does when its server goes away (a FUSE file system that
# holds its requests): while the desktop entries cannot be read, the status item still
# opens its popover; once they can, every span's row lands, in order; an icon that cannot
# be read holds no row; SIGTERM ends the program while a read is still held.
# Skipped (77) without /dev/fuse, root or the FUSE helper.
set -euo pipefail
program=$1
resources=$2
hanging_fs=${3:-}
[ -x "$hanging_fs" ] && [ -w /dev/fuse ] && [ "$(id -u)" -eq 0 ] || { echo "no FUSE here: skipped"; exit 77; }
# The mounts stay in a mount namespace of this check: nothing outlives it.
if [ -z "${ORVELIN_PRIVATE_MOUNTS:-}" ]; then
  exec env ORVELIN_PRIVATE_MOUNTS=1 unshare --mount --propagation private "$0" "$@"
fi
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/recording-session.sh"
activate() { focus "$1"; sleep 0.5; }
fail_details() {
  echo "--- rows: $(sql "SELECT name FROM stats_application ORDER BY id" | tr '\n' ' ')"
  echo "--- program output"; cat "$work/out.log"
}

# mount_held SOURCE MOUNTPOINT all|png: the helper in the background, until it shows.
fuse_pids=()
mount_held() {
  mkdir -p "$2"
  "$hanging_fs" "$1" "$2" "$2.released" "$3" 90 >/dev/null 2>&1 &
  fuse_pids+=($!)
  wait_for "grep -q ' $2 .*fuse' /proc/self/mountinfo" 10 "the FUSE file system at $2 did not come up"
}
on_cleanup() {
  touch "$held_entries.released" "$held_icons.released"
  umount -l "$held_entries" 2>/dev/null || true
  umount -l "$held_icons" 2>/dev/null || true
  for pid in "${fuse_pids[@]}"; do end_process "$pid"; done
}

start_session_bus
entry() {  # entry FOLDER PROGRAM ICON
  mkdir -p "$1"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nIcon=%s\n' "$2" "$2" "$3" >"$1/$2.desktop"
}
# Each mount is an application folder of the data folders. (A whole data folder on such a
# mount would hold the main thread in the font library, which looks for fonts below each.)
# Mount one holds every request: the entries of xterm and xcalc, and their icons.
held_entries=$work/data-one/applications
held_icons=$work/data-two/applications
entry "$work/source-one" xterm "$held_entries/icons/xterm.png"
entry "$work/source-one" xcalc "$held_entries/icons/xcalc.png"
mkdir -p "$work/source-one/icons" "$work/source-two/icons"
convert -size 32x32 xc:red "$work/source-one/icons/xterm.png"
convert -size 32x32 xc:blue "$work/source-one/icons/xcalc.png"
# Mount two answers at once but holds the opening of an icon: xedit's entry and icon.
entry "$work/source-two" xedit "$held_icons/icons/xedit.png"
convert -size 32x32 xc:green "$work/source-two/icons/xedit.png"
export XDG_DATA_DIRS=$work/data-one:$work/data-two:/usr/share

switches true false
app=$program
start_app
wait_for_table stats_application 10
mount_held "$work/source-one" "$held_entries" all
mount_held "$work/source-two" "$held_icons" png

xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
calc=$(window_of_class XCalc 20)
activate "$term"
activate "$calc"
activate "$term"
activate "$calc"
# The entries cannot be read: the main thread still paints and answers the status item.
open_popup
# By hand: SCREENSHOT=file.png keeps a picture of the popover painted while they hang.
if [ -n "${SCREENSHOT:-}" ]; then sleep 1; import -window root "$SCREENSHOT"; fi
xdotool key Escape; sleep 1.2
kill -0 "$app_pid" || fail "the program ended"
[ "$(rows)" -eq 0 ] || fail "a row landed before its application was known"

touch "$held_entries.released"
# The spans of the four switches above, whatever the window manager brought to the front
# before them: the rows end with these, in this order.
order() { sql "SELECT name FROM stats_application WHERE name IN ('xterm', 'xcalc', 'xedit') ORDER BY id" | tr '\n' ' '; }
wait_for '[[ "$(order)" == *"xterm xcalc xterm " ]]' 20 "no rows, or rows out of order, after the entries could be read again"
wait_for '[ -f "$(icon_file xterm)" ]' 10 "no icon of xterm once its mount answered"

# xedit's icon cannot be read: its span's row still lands, and the next one after it. Each
# switch is awaited by the row it closes, so a switch the program saw late on a loaded
# machine is not taken for a lost row.
xedit -geometry 300x200+0+300 &
tray_pids+=($!)
editor=$(window_of_class Xedit 20)
activate "$editor"
wait_for '[[ "$(order)" == *"xterm xcalc xterm xcalc " ]]' 15 "no row of xcalc after xedit came to the front"
activate "$term"
wait_for '[[ "$(order)" == *"xterm xcalc xterm xcalc xedit " ]]' 15 \
  "xedit's row waited for an icon that cannot be read, or was lost"
activate "$calc"
wait_for '[[ "$(order)" == *"xterm xcalc xterm xcalc xedit xterm " ]]' 15 \
  "the row after xedit's, whose icon cannot be read, was lost or reordered"
[ -e "$(icon_file xedit)" ] && fail "xedit's icon was written though its file could not be read"

# SIGTERM while the icon read is still held: the program ends within the bound of its
# last writes. A FUSE request already taken by its server cannot be killed, so the kernel
# keeps the reading thread (the main thread is gone, a zombie) until the server answers;
# a network mount's reads can be killed.
kill -TERM "$app_pid"
main_ended() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$app_pid/task/$app_pid/stat" 2>/dev/null)" = Z ]; }
for _ in $(seq 1 100); do main_ended && break; sleep 0.1; done
main_ended || fail "SIGTERM did not end the program while a read was held"
touch "$held_icons.released"
rc=0; wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM"
echo "hanging mount end to end: ok"
