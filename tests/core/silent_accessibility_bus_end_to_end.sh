#!/usr/bin/env bash
# An accessibility bus that accepts connections and never answers (a hung bus of a session's
# accessibility launcher), named first by AT_SPI_BUS_ADDRESS, then handed out by org.a11y.Bus
# on the session bus with a screen reader said to be on: either way the status item is there
# within 5 s, a click on it opens the popover, two programs in turn become rows, and SIGTERM
# ends the program with 0 within 2 s. So with a launcher that owns org.a11y.Bus and answers
# nothing, where the item also answers within 100 ms all along. With a bus that answers, the
# program is on it.
set -euo pipefail
program=$1
resources=$2
peer=$3
app=$program
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
source "$root/scripts/tray-session.sh"
source "$root/tests/statistics/recording-session.sh"
source "$root/scripts/lib/details-session.sh"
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

# A launcher that takes every call and answers none: once the probe has given up on it,
# opening the popover and the details and hovering the cards (all of which make Qt's bridge)
# never has the main thread wait on it: the item's properties are read within 100 ms
# throughout 30 s of use, two programs in turn become rows, and SIGTERM ends it with 0.
end_process "$launcher"
"$peer" mute-launcher >"$work/launcher.log" 2>&1 &
launcher=$!
tray_pids+=($launcher)
wait_for 'grep -qx ready "$work/launcher.log"' 20 "the mute org.a11y.Bus did not start"
hung="a launcher that never answers"
log "$hung"
activate "$term"
start_within_5s "$hung"
service=org.kde.StatusNotifierItem-$app_pid-1
answer_deadline=$((SECONDS + 5))
until timeout 1 gdbus call --session -d "$service" -o /StatusNotifierItem -m org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem Id >/dev/null 2>&1; do
  [ "$SECONDS" -lt "$answer_deadline" ] || fail "$hung: the item did not answer on the session bus within 5 s"
  sleep 0.1
done
wait_for_table stats_application 10
sleep 2
"$peer" read "$service" 30 >"$work/read.out" 2>"$work/read.err" &
reader=$!
use_deadline=$((SECONDS + 28))
before=$(rows)
activate "$clock"
activate "$term"
while [ "$SECONDS" -lt "$use_deadline" ]; do
  kill -0 "$reader" 2>/dev/null || break
  open_popup
  log "$hung: popover open"
  find_cards
  for card in 0 1 2 3 4; do
    [ "$SECONDS" -lt "$use_deadline" ] || break
    xdotool mousemove $((pop_x + 200)) $((pop_y + card_y[card])); sleep 0.3
    open_details "$card"
    xdotool mousemove $((pop_x + 150)) $((pop_y + card_y[card] + 5)); sleep 0.3
    close_details
    log "$hung: details of card $card opened and closed"
  done
  click_icon
  wait_popup 0 "$hung: a click did not close the popover"
  sleep 1.2
done
rc=0
wait "$reader" || rc=$?
cat "$work/read.err" >&2
[ "$rc" -eq 0 ] || fail "$hung: a property read went unanswered: $(cat "$work/read.out"; cat "$work/read.err")"
slowest=$(cat "$work/read.out")
log "$hung: slowest property read in 30 s of use: $slowest ms"
[ "$slowest" -le 100 ] || fail "$hung: a property read took $slowest ms"
wait_for "[ \"\$(rows)\" -ge $((before + 2)) ]" 10 "$hung: two switches made $(( $(rows) - before )) rows"
started=$(date +%s%N)
kill -TERM "$app_pid"
while kill -0 "$app_pid" 2>/dev/null && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 2000 ]; do sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "$hung: still running 2 s after SIGTERM"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "$hung: exit status $rc after SIGTERM"
log "$hung: ended $(( ($(date +%s%N) - started) / 1000000 )) ms after SIGTERM"

# A bus that answers (the session's own launcher's, started by the call): the popover's
# accessibility is on it, the wait for the probe did not cost it.
end_process "$launcher"
address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' ')
[ -n "$address" ] || fail "the session's accessibility launcher gave no address"
AT_SPI_BUS_ADDRESS=$address start_within_5s "a bus that answers"
wait_for '[ "$(a11y_connections "$app_pid")" -ge 1 ]' 10 "the program is not on an accessibility bus that answers"

echo "silent accessibility bus: all checks passed"
