#!/usr/bin/env bash
# The whole program in a Sway session: two native Wayland programs focused in turn become
# rows of stats.db with their names and desktop-entry categories, an idle stretch shows
# as the non-use time of a span, and a screen lock splits a span. The program's status
# item stays on an X server, as it would on XWayland; its X11 layer must not take the
# front application there. The program at the front at start-up owns the first span.
set -euo pipefail
program=$1
resources=$2
window_program=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/wayland-session.sh"
source "$(dirname "$0")/recording-session.sh"
switches true false
kitty_entry

start_session_bus
start_sway
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- sway"; tail -20 "$work/sway.log"
}

# foot is at the front when the program starts: the first span is foot's, from start-up.
foot >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'sway_has foot' 20 "the first Wayland window did not appear"
start_program_on_movable_clock
wait_for_table stats_application 10
wait_for '[ -n "$(windows)" ]' 15 "no status item on the X server"
sleep 1

QT_QPA_PLATFORM=wayland "$window_program" kitty >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'sway_has foot && sway_has kitty' 20 "the two Wayland windows did not appear"
wait_for '[ "$(rows)" -ge 1 ]' 10 "no row for the program at the front at start-up"
first=$(sql "SELECT name, time_use > 0.9 FROM stats_application ORDER BY id LIMIT 1")
[ "$first" = "foot|1" ] || fail "the start-up span is not foot's: $(sql "SELECT * FROM stats_application")"
# Each new window took the focus; from here on only our switches count.
two_spans sway_focus foot kitty "APP foot" "DEV orvelin_wayland_window"
sql "SELECT count(*) FROM stats_application WHERE length(create_time) <> 19 OR time_use < 0 OR time_non_use <> 0" \
  | grep -qx 0 || fail "rows with a wrong time"
is_png "$(icon_file foot)" || fail "no PNG icon file for foot"

# Idle: no input for 400 s of the program's clock, then a key press; foot's span ends
# there with the idle time beyond the threshold as its non-use time.
idle_then wtype a
idle=$(sql "SELECT name, time_use >= 400, time_non_use > 100 AND time_non_use < time_use - 299 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$idle" = "foot|1|1" ] || fail "the idle span is wrong: $(sql "SELECT * FROM stats_application ORDER BY id DESC LIMIT 1")"

# A lock closes the open span of foot; the locked seconds are in no span.
lock_then sway_focus kitty
after_unlock=$(sql "SELECT name, time_use < 1.9 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$after_unlock" = "foot|1" ] || fail "the span after the unlock holds the locked time: $after_unlock"

sql "SELECT * FROM stats_application"
echo "usage on sway: ok ($(rows) rows)"
