#!/usr/bin/env bash
# The whole program on a real X server: two X programs activated in turn become rows of
# stats.db with their categories and icon files while the companion's switch is on, no
# row while it is off, and a screen lock and unlock on a private session bus split a span.
# The program at the front at start-up owns the first span.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/recording-session.sh"
activate() { focus "$1"; sleep 0.5; }  # half a second in front

start_session_bus

switches true false
xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
clock=$(window_of_class XCalc 20)
activate "$term"

# xterm is at the front when the program starts: the first span is xterm's, from start-up.
started=$(date +%s%N)
"$program" >"$work/out.log" 2>&1 &
tray_pids+=($!)
wait_for_table stats_application 10
sleep 1.5
activate "$clock"
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
wait_for '[ "$(rows)" -ge 1 ]' 10 "no row for the program at the front at start-up"
first=$(sql "SELECT name, time_use > 1.4, time_use * 1000 <= $elapsed FROM stats_application ORDER BY id LIMIT 1")
[ "$first" = "xterm|1|1" ] || fail "the start-up span is not xterm's time since start-up ($elapsed ms): $(sql "SELECT * FROM stats_application")"

activate "$term"
activate "$clock"
activate "$term"
wait_for '[ "$(rows)" -ge 3 ]' 10 "no rows after switching between two programs"
names=$(sql "SELECT DISTINCT category || ' ' || name FROM stats_application ORDER BY 1")
echo "$names" | grep -qx "DEV xterm" || fail "no xterm row with its desktop-entry category: $names"
echo "$names" | grep -qx "APP xcalc" || fail "no xcalc row: $names"
sql "SELECT count(*) FROM stats_application WHERE length(create_time) <> 19 OR time_use < 0 OR time_non_use <> 0" \
  | grep -qx 0 || fail "rows with a wrong time"
xterm_icon=$(icon_file xterm)
[ -f "$xterm_icon" ] || fail "no icon file for xterm"
is_png "$xterm_icon" || fail "the xterm icon is no PNG"
for f in "$icons"/*; do
  basename "$f" | grep -Eqx '[0-9a-f]{32}\.png' || fail "icon file with a foreign name: $f"
done

# A lock closes the open span of xterm; the locked seconds are in no span.
lock_then activate "$clock"
after_unlock=$(sql "SELECT name, time_use < 1.9 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$after_unlock" = "xterm|1" ] || fail "the span after the unlock holds the locked time: $after_unlock"

# Switch off: spans go by without a row.
switches false false
before=$(rows)
activate "$term"
activate "$clock"
activate "$term"
sleep 0.5
[ "$(rows)" -eq "$before" ] || fail "rows written while the switch is off"

sql "SELECT * FROM stats_application"
echo "usage end to end: ok ($(rows) rows)"
