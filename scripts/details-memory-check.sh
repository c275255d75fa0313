#!/usr/bin/env bash
# Opens and closes every details popover of the running program 100 times (under Xvfb
# with a tray host, clicks sent with xdotool) and compares the program's resident memory
# before and after: it must come back within 2 MiB.
#
#   scripts/details-memory-check.sh [build dir] [rounds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-100}
app=$build/ORVELIN_Rurovod_Menu
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

# One round: every card's details opened, drawn for a moment, closed.
round() {
  for card in 0 1 2 3 4; do
    open_details "$card"
    sleep 0.25
    close_details
    sleep 0.05
  done
}

start_app
sleep 3
open_popup
find_cards
log "warm-up"
for _ in 1 2 3 4 5; do round; done
sleep 2
before=$(rss)
log "resident before: $before KiB; $rounds rounds"
for i in $(seq 1 "$rounds"); do
  round
  [ $((i % 20)) -eq 0 ] && log "round $i: $(rss) KiB"
done
sleep 3
after=$(rss)
growth=$((after - before))
log "resident after: $after KiB (growth $growth KiB)"
[ "$growth" -le 2048 ] || fail "resident memory grew by $growth KiB"
echo "details popovers: $rounds rounds, resident $before -> $after KiB"
