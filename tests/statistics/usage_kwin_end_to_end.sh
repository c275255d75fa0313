#!/usr/bin/env bash
# The whole program in a KWin (Plasma) Wayland session: two native Wayland programs
# activated in turn become rows of stats.db with their names and desktop-entry
# categories, an idle stretch shows as the non-use time of a span, and a screen lock
# splits a span. The program's status item stays on an X server, as on XWayland.
set -euo pipefail
program=$1
resources=$2
window_program=$3
activity_program=$4
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/wayland-session.sh"
source "$(dirname "$0")/recording-session.sh"
mkdir -p "$work/bin"
switches true false
# Two programs: the Qt window under the name of a developer tool of the category list,
# and a copy of it under another executable name with no desktop entry.
kitty_entry
cp "$window_program" "$work/bin/second_window"

start_session_bus
start_kwin
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- kwin"; tail -20 "$work/kwin.log"
}

start_program_on_movable_clock
wait_for_table stats_application 10

QT_QPA_PLATFORM=wayland "$window_program" kitty >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'kwin_has kitty' 20 "KWin shows no window of kitty"
QT_QPA_PLATFORM=wayland "$work/bin/second_window" org.example.Second >/dev/null 2>&1 &
tray_pids+=($!)
# KWin may keep a new window from taking the focus (focus stealing prevention): activate
# both in turn until a span shows that both are managed (the first activation after
# start-up publishes nothing).
for _ in $(seq 1 30); do
  kwin_focus org.example.Second; sleep 0.3
  kwin_focus kitty; sleep 0.7
  [ "$(rows)" -ge 1 ] && break
done
[ "$(rows)" -ge 1 ] || fail "the two Wayland windows were not activated in turn"
# From here on only our switches count.
two_spans kwin_focus kitty org.example.Second "DEV orvelin_wayland_window" "APP second_window"
sql "SELECT count(*) FROM stats_application WHERE length(create_time) <> 19 OR time_use < 0 OR time_non_use <> 0" \
  | grep -qx 0 || fail "rows with a wrong time"

# Idle: no input for 400 s of the program's clock, then user activity; the span ends
# there with the idle time beyond the threshold as its non-use time.
idle_then "$activity_program"
idle=$(sql "SELECT name, time_use >= 400, time_non_use > 100 AND time_non_use < time_use - 299 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$idle" = "orvelin_wayland_window|1|1" ] || fail "the idle span is wrong: $(sql "SELECT * FROM stats_application ORDER BY id DESC LIMIT 1")"

# A lock closes the open span; the locked seconds are in no span.
lock_then kwin_focus org.example.Second
after_unlock=$(sql "SELECT name, time_use < 1.9 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$after_unlock" = "orvelin_wayland_window|1" ] || fail "the span after the unlock holds the locked time: $after_unlock"

sql "SELECT * FROM stats_application"
echo "usage on kwin: ok ($(rows) rows)"
