#!/usr/bin/env bash
# Two copies started together with the same folders (autostart and a click in the menu):
# one says so in one line and ends with status 0 before it shows anything; the other shows
# the one status item and records each span once. No session bus: the lock needs none.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
source "$root/scripts/tray-session.sh"
source "$root/tests/statistics/recording-session.sh"
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"; sleep 0.5; }

switches true false
xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
clock=$(window_of_class XCalc 20)
activate "$term"

"$program" >"$work/out.1" 2>&1 &
first=$!
"$program" >"$work/out.2" 2>&1 &
second=$!
tray_pids+=("$first" "$second")
fail_details() { for f in "$work"/out.*; do echo "--- $f"; cat "$f"; done; }

wait_for '! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null' 15 "both copies still run"
if kill -0 "$first" 2>/dev/null; then ended=$second; out=$work/out.2; else ended=$first; out=$work/out.1; fi
status=0
wait "$ended" || status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with status $status"
[ "$(wc -l <"$out")" -eq 1 ] || fail "the second copy printed $(wc -l <"$out") lines"
grep -qi "already running" "$out" || fail "the second copy did not say why it ended: $(cat "$out")"

wait_for_table stats_application 10
status_items() {
  local n=0
  for w in $(windows); do
    geometry "$w"
    [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -lt 64 ] && [ "$HEIGHT" -lt 64 ] && n=$((n + 1))
  done
  echo $n
}
wait_for '[ "$(status_items)" -ge 1 ]' 15 "no status item"
sleep 1
[ "$(status_items)" -eq 1 ] || fail "$(status_items) status items"

# Two switches close two spans (xterm's from start-up, then xcalc's): two rows, not four.
activate "$clock"
activate "$term"
wait_for '[ "$(rows)" -ge 2 ]' 10 "no rows after two switches"
settle
[ "$(rows)" -eq 2 ] || fail "$(rows) rows for two spans: $(sql "SELECT * FROM stats_application")"
[ "$(sql "SELECT group_concat(name, ' ') FROM (SELECT name FROM stats_application ORDER BY id)")" = "xterm xcalc" ] \
  || fail "the rows are not xterm's and xcalc's: $(sql "SELECT * FROM stats_application")"
echo "single copy: ok"
