#!/usr/bin/env bash
# An accessibility bus that accepts connections and never answers (a hung bus of a session's
# accessibility launcher), named first by AT_SPI_BUS_ADDRESS, then handed out by org.a11y.Bus
# on the session bus with a screen reader said to be on: either way the status item is there
# within 5 s, a click on it opens the popover, two programs in turn become rows, and SIGTERM
# ends the program with 0 within 2 s, as it does when a launcher that never answers holds
# Qt's bridge. With a bus that answers, the program is on it.
set -euo pipefail
program=$1
resources=$2
peer=$3
app=$program
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
source "$root/scripts/tray-session.sh"
source "$root/tests/statistics/recording-session.sh"
activate() { focus "$1"; sleep 0.5; }

start_session_bus
switches true false
xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
clock=$(window_of_class XCalc 20)

# Accepts every connection and never reads or writes a byte.
python3 - "$work/silent.sock" <<'PY' &
import socket, sys
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(sys.argv[1])
listener.listen(64)
held = []
while True:
    held.append(listener.accept()[0])
PY
tray_pids+=($!)
wait_for '[ -S "$work/silent.sock" ]' 20 "the silent listener did not start"
silent=unix:path=$work/silent.sock

# Within 5 s of the start: the status item's window in the tray.
start_within_5s() {
  "$app" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  icon=""
  local deadline=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$deadline" ] || [ "$SECONDS" -eq "$deadline" ]; do
    for w in $(windows); do
      geometry "$w"
      if [ "$WIDTH" -lt 64 ] && [ "$HEIGHT" -lt 64 ]; then icon=$w; break 2; fi
    done
    sleep 0.1
  done
  [ -n "$icon" ] || fail "$1: no status item within 5 s"
  geometry "$icon"
  icon_x=$((X + WIDTH / 2)); icon_y=$((Y + HEIGHT / 2))
}

check_case() {
  log "$1"
  activate "$term"
  start_within_5s "$1"
  click_icon
  wait_for find_popup 5 "$1: a click on the status item opened no popover"
  click_icon
  wait_popup 0 "$1: a second click did not close the popover"
  wait_for_table stats_application 10
  local before
  before=$(rows)
  activate "$clock"
  activate "$term"
  wait_for "[ \"\$(rows)\" -ge $((before + 2)) ]" 10 "$1: two switches made $(( $(rows) - before )) rows"
  local started=$(date +%s%N)
  kill -TERM "$app_pid"
  while kill -0 "$app_pid" 2>/dev/null && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 2000 ]; do sleep 0.05; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: still running 2 s after SIGTERM"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "$1: exit status $rc after SIGTERM"
  log "$1: ended $(( ($(date +%s%N) - started) / 1000000 )) ms after SIGTERM"
}

AT_SPI_BUS_ADDRESS=$silent check_case "named by AT_SPI_BUS_ADDRESS"

"$peer" launcher "$silent" >"$work/launcher.log" 2>&1 &
launcher=$!
tray_pids+=($launcher)
wait_for 'grep -qx ready "$work/launcher.log"' 20 "the fake org.a11y.Bus did not start"
check_case "handed out by org.a11y.Bus"

# A launcher that takes every call and answers none: Qt's bridge, once started, reads its
# status synchronously (25 s), so the main thread is held; SIGTERM still ends the program
# with 0 within 2 s, through no work of the main thread.
end_process "$launcher"
"$peer" mute-launcher >"$work/launcher.log" 2>&1 &
launcher=$!
tray_pids+=($launcher)
wait_for 'grep -qx ready "$work/launcher.log"' 20 "the mute org.a11y.Bus did not start"
log "a launcher that never answers"
start_within_5s "a launcher that never answers"
sleep 3
started=$(date +%s%N)
kill -TERM "$app_pid"
while kill -0 "$app_pid" 2>/dev/null && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 2000 ]; do sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "a launcher that never answers: still running 2 s after SIGTERM"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "a launcher that never answers: exit status $rc after SIGTERM"
log "a launcher that never answers: ended $(( ($(date +%s%N) - started) / 1000000 )) ms after SIGTERM"

# A bus that answers (the session's own launcher's, started by the call): the popover's
# accessibility is on it, the wait for the probe did not cost it.
end_process "$launcher"
address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$address" ] || fail "the session's accessibility launcher gave no address"
AT_SPI_BUS_ADDRESS=$address start_within_5s "a bus that answers"
wait_for '[ "$(a11y_connections "$app_pid")" -ge 1 ]' 10 "the program is not on an accessibility bus that answers"

echo "silent accessibility bus: all checks passed"
