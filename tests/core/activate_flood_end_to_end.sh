#!/usr/bin/env bash
# 5 000 Activate calls on the status item from another connection, while two programs take
# turns in front: the item's properties are answered within 100 ms throughout, every turn
# is a row (in the order of the turns), and the program's memory is back within 5 MB after,
# also after 5 000 reads of all the item's properties.
set -euo pipefail
program=$1
resources=$2
peer=$3
app=$program
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
source "$root/scripts/tray-session.sh"
source "$root/tests/statistics/recording-session.sh"

start_session_bus
switches true false
xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
clock=$(window_of_class XCalc 20)
focus "$term"

start_app
service=org.kde.StatusNotifierItem-$app_pid-1
wait_for "gdbus call --session -d $service -o /StatusNotifierItem -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Id >/dev/null 2>&1" 10 "the item is not on the session bus"
activate() {
  gdbus call --session -d "$service" -o /StatusNotifierItem -m org.kde.StatusNotifierItem.Activate 640 300 >/dev/null
}
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

# The memory of an opening and a closing is the program's own before the flood.
wait_for_table stats_application 10
activate
wait_for find_popup 5 "Activate opened no popover"
sleep 0.5
activate
wait_popup 0 "Activate did not close the popover"
sleep 3
rss_before=$(rss)
rows_before=$(rows)
last_before=$(sql "SELECT coalesce(max(id), 0) FROM stats_application")
# The flood finds the popover open: the one call of the burst that acts closes it. An
# opening costs the main thread what a person's click costs (tens of milliseconds, more on
# a loaded machine), which the reads below would measure rather than the flood.
activate
wait_for find_popup 5 "Activate opened no popover"
sleep 0.5

"$peer" read "$service" 10 >"$work/read.out" 2>"$work/read.err" &
reader=$!
"$peer" flood "$service" 5000 >"$work/flood.out" 2>&1 &
flooder=$!
# Two programs in turn, one turn each 0.6 s, while the calls come in.
turns=()
for i in $(seq 1 8); do
  if [ $((i % 2)) -eq 1 ]; then focus "$clock"; turns+=(xcalc); else focus "$term"; turns+=(xterm); fi
  sleep 0.6
done
wait "$flooder" || fail "the flood's calls were not all answered: $(cat "$work/flood.out")"
log "flood: $(cat "$work/flood.out")"
wait "$reader" || fail "a property read went unanswered during the flood: $(cat "$work/read.out")"
slowest=$(cat "$work/read.out")
log "slowest property read during the flood: $slowest ms"
[ "$slowest" -le 100 ] || fail "a property read took $slowest ms during the flood"

sleep 1.2
find_popup && fail "the burst left the popover open: it acted more than once"
settle
# The turns, as rows of the two programs: the popover, when the flood opened it, may split a
# turn in two rows of the same program, never lose one.
seen=$(sql "SELECT name FROM stats_application WHERE id > $last_before AND name IN ('xterm', 'xcalc') ORDER BY id" | uniq | tr '\n' ' ')
# The turn into the first program closes the span of the program in front before it.
expected="xterm ${turns[*]:0:7} "
[ "$seen" = "$expected" ] || fail "the turns' rows are '$seen', not '$expected' (rows: $(sql "SELECT id, name, time_use FROM stats_application WHERE id > $last_before"))"

sleep 3
rss_after=$(rss)
log "memory: $rss_before kB before the flood, $rss_after kB after"
[ $((rss_after - rss_before)) -le 5120 ] || fail "the memory grew from $rss_before to $rss_after kB"

# 5 000 reads of all the item's properties (its icon's pixels among them): each answered,
# and their memory handed back.
"$peer" flood "$service" 5000 GetAll >"$work/flood.out" 2>&1 || fail "the reads were not all answered: $(cat "$work/flood.out")"
log "reads: $(cat "$work/flood.out")"
sleep 3
rss_reads=$(rss)
log "memory: $rss_reads kB after the reads"
[ $((rss_reads - rss_before)) -le 5120 ] || fail "the memory grew from $rss_before to $rss_reads kB with the reads"
echo "activate flood: all checks passed ($((  $(rows) - rows_before )) rows)"
