#!/usr/bin/env bash
# The whole program in a Sway session: two native Wayland programs focused in turn become
# rows of stats.db with their names and desktop-entry categories, an idle stretch shows
# as the non-use time of a span, and a screen lock splits a span. The program's status
# item stays on an X server, as it would on XWayland; its X11 layer must not take the
# front application there.
set -euo pipefail
program=$1
resources=$2
window_program=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/wayland-session.sh"
source "$(dirname "$0")/recording-session.sh"
mkdir -p "$XDG_DATA_HOME/applications"
switches true false
# The Qt window under the name of a developer tool of the category list.
cat >"$XDG_DATA_HOME/applications/kitty.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Window
Exec=$window_program kitty
ENTRY

start_session_bus
start_sway
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- sway"; tail -20 "$work/sway.log"
}

# The program's clock can be moved on (libfaketime reads the offset from a file), so an
# idle stretch past the 300 s threshold takes no real minutes.
echo "+0" >"$work/clock-offset"
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1 FAKETIME_TIMESTAMP_FILE=$work/clock-offset \
  FAKETIME_NO_CACHE=1 "$program" >"$work/out.log" 2>&1 &
app_pid=$!
wait_for_table stats_application 10
wait_for '[ -n "$(windows)" ]' 15 "no status item on the X server"

foot >/dev/null 2>&1 &
tray_pids+=($!)
QT_QPA_PLATFORM=wayland "$window_program" kitty >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'sway_has foot && sway_has kitty' 20 "the two Wayland windows did not appear"
# Each new window took the focus; from here on only our switches count.
sway_focus foot; settle
before=$(rows)
sway_focus kitty
wait_for '[ "$(rows)" -eq $((before + 1)) ]' 10 "no row after focusing a second program"
[ "$(last_row)" = "APP foot" ] || fail "the first span is not foot's: $(last_row)"
sway_focus foot
wait_for '[ "$(rows)" -eq $((before + 2)) ]' 10 "no row after focusing back"
[ "$(last_row)" = "DEV orvelin_wayland_window" ] || fail "the second span is not the Qt window's: $(last_row)"
sql "SELECT count(*) FROM stats_application WHERE length(create_time) <> 19 OR time_use < 0 OR time_non_use <> 0" \
  | grep -qx 0 || fail "rows with a wrong time"
is_png "$(icon_file foot)" || fail "no PNG icon file for foot"

# Idle: no input for 400 s of the program's clock, then a key press; foot's span ends
# there with the idle time beyond the threshold as its non-use time.
sleep 1.5   # past the compositor's pause, so it reports the user idle
before=$(rows)
echo "+400" >"$work/clock-offset"
sleep 0.5
wtype a
wait_for '[ "$(rows)" -eq $((before + 1)) ]' 10 "no span at the key press after the idle stretch"
idle=$(sql "SELECT name, time_use >= 400, time_non_use > 100 AND time_non_use < time_use - 299 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$idle" = "foot|1|1" ] || fail "the idle span is wrong: $(sql "SELECT * FROM stats_application ORDER BY id DESC LIMIT 1")"

# A lock closes the open span of foot; the locked seconds are in no span.
before=$(rows)
dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged boolean:true
wait_for '[ "$(rows)" -eq $((before + 1)) ]' 10 "the lock did not close the span"
sleep 2
dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged boolean:false
sleep 0.3
sway_focus kitty
wait_for '[ "$(rows)" -eq $((before + 2)) ]' 10 "no span after the unlock"
after_unlock=$(sql "SELECT name, time_use < 1.9 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$after_unlock" = "foot|1" ] || fail "the span after the unlock holds the locked time: $after_unlock"

sql "SELECT * FROM stats_application"
echo "usage on sway: ok ($(rows) rows)"
