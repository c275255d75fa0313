#!/usr/bin/env bash
# The whole program in a Sway session with a window whose application id holds bytes that
# are no UTF-8 (0xff 0xfe): while it is open, foot and a program without a desktop entry
# take turns at the front, and every one of their spans is a row of stats.db under its
# program's name. Such a program is named through its process, which Sway's window tree
# gives; one ill-formed name in that tree must not cost the others theirs.
set -euo pipefail
program=$1
resources=$2
window_program=$3
raw_window_program=$4
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/wayland-session.sh"
source "$(dirname "$0")/recording-session.sh"
switches true false

start_session_bus
start_sway
fail_details() {
  echo "--- rows"; sql "SELECT id, name, time_use FROM stats_application ORDER BY id"
  echo "--- program output"; cat "$work/out.log"
  echo "--- sway"; tail -20 "$work/sway.log"
}
# focus_pid PID: gives that process's window the focus (by process: the odd id is no
# pattern a criterion can hold).
focus_pid() { swaymsg "[pid=$1] focus" >/dev/null; }
windows_in_tree() { swaymsg -t get_tree | grep -ac '"app_id": "' || true; }

"$program" >"$work/out.log" 2>&1 &
app_pid=$!
wait_for_table stats_application 20

"$raw_window_program" $'odd\xff\xfeid' >"$work/raw-window.log" 2>&1 &
odd_pid=$!
tray_pids+=($odd_pid)
wait_for '[ "$(windows_in_tree)" -ge 1 ]' 20 "the window with the odd application id did not appear"
swaymsg -t get_tree | grep -aq $'"app_id": "odd\xff\xfeid"' || fail "Sway does not show the odd application id as it was set"
foot >/dev/null 2>&1 &
foot_pid=$!
tray_pids+=($foot_pid)
QT_QPA_PLATFORM=wayland "$window_program" plainwindow >/dev/null 2>&1 &
plain_pid=$!
tray_pids+=($plain_pid)
wait_for '[ "$(windows_in_tree)" -ge 3 ]' 20 "foot and the plain window did not appear"

focus_pid "$foot_pid"
sleep 1
settle
first=$(sql "SELECT coalesce(max(id), 0) FROM stats_application")
# Ten turns, then the odd window to the front: eleven spans closed, foot's first.
expected=foot
for turn in 1 2 3 4 5 6 7 8 9 10; do
  if [ $((turn % 2)) -eq 1 ]; then focus_pid "$plain_pid"; else focus_pid "$foot_pid"; fi
  sleep 0.7
  if [ $((turn % 2)) -eq 1 ]; then expected+=" orvelin_wayland_window"; else expected+=" foot"; fi
done
focus_pid "$odd_pid"
sleep 1
settle
got=$(sql "SELECT name FROM stats_application WHERE id > $first ORDER BY id" | tr '\n' ' ' | sed 's/ $//')
echo "$got"
[ "$got" = "$expected" ] || fail "the spans' rows differ from: $expected"
sql "SELECT count(*) FROM stats_application WHERE id > $first AND (time_use < 0.5 OR time_use > 10)" \
  | grep -qx 0 || fail "rows with a wrong time"
echo "odd application id on sway: ok"
