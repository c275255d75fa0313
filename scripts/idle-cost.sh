#!/usr/bin/env bash
# The running program's idle cost under Xvfb with a tray host, state by state: the popover
# closed, the popover open with nothing under the pointer, and each card's details open
# (CPU, memory, internal disk, network, connected devices). For each quiet stretch:
# processor time as a share of one core (utime + stime of /proc/<pid>/stat, and finer, the
# threads' schedstat), wake-ups per second (voluntary + non-voluntary context switches,
# summed over the threads of /proc/<pid>/task), and resident memory at its end (VmRSS,
# Pss of smaps_rollup). With several rounds, the median of each state follows.
#
#   scripts/idle-cost.sh [build dir] [seconds per state] [rounds]
#
# A thread that ends within a stretch takes its time and switches with it (Qt's pooled
# painting threads end 30 s after their last work), so a stretch counts the threads alive
# at its end only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
rounds=${3:-1}
app=$build/ORVELIN_Rurovod_Menu
[ -x "$app" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"
export ORVELIN_RESOURCES=${ORVELIN_RESOURCES:-$build/resources}

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# "tid nanoseconds-on-a-processor switches" per thread (schedstat is finer than the 10 ms
# ticks; switches are the voluntary and non-voluntary context switches).
threads() {
  local task
  for task in /proc/"$app_pid"/task/*; do
    { read -r ns _ <"$task/schedstat" &&
      awk -v t="${task##*/}" -v ns="$ns" '/ctxt_switches:/ { s += $2 } END { print t, ns, s }' "$task/status"; } 2>/dev/null || true
  done
}
kib() { awk -v k="$1:" '$1 == k { print $2 }' "$2"; }

results=$work/results.txt
: >"$results"

# One stretch: share of one core, wake-ups per second, memory at its end.
measure() {
  local label=$1 t0 t1 hz ns woken
  hz=$(getconf CLK_TCK)
  threads >"$work/threads0"
  t0=$(ticks)
  sleep "$seconds"
  t1=$(ticks)
  threads >"$work/threads1"
  # New threads count from zero; threads gone meanwhile are not in the second reading.
  read -r ns woken < <(awk 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
      { n += $2 - ns[$1]; w += $3 - sw[$1] } END { printf "%.0f %.0f\n", n, w }' "$work/threads0" "$work/threads1")
  awk -v l="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v ns="$ns" -v w="$woken" \
      -v rss="$(kib VmRSS "/proc/$app_pid/status")" -v pss="$(kib Pss "/proc/$app_pid/smaps_rollup")" \
      -v th="$(ls /proc/"$app_pid"/task | wc -l)" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
      'BEGIN { printf "%-22s cpu %.2f s over %d s = %.2f %% (schedstat %.1f ms = %.3f %%); %.1f wake-ups/s; %d threads; VmRSS %d KiB; Pss %d KiB; load %s\n",
               l ":", d / hz, s, 100 * d / hz / s, ns / 1e6, 100 * ns / 1e9 / s, w / s, th, rss, pss, load }' | tee -a "$results"
}

# The pointer on the popover's title: over the popover, on no card.
pointer_on_title() { xdotool mousemove $((pop_x + 200)) $((pop_y + 20)); }

names=("cpu details" "memory details" "disk details" "network details" "devices details")
start_app
sleep 5  # start-up and the first samples
for round in $(seq 1 "$rounds"); do
  log "round $round of $rounds"
  measure "popover closed"
  open_popup
  pointer_on_title
  sleep 2
  measure "popover open"
  find_cards
  for card in 0 1 2 3 4; do
    open_details "$card"
    # Off the card and onto the details popover's title; the disk panel's first scan ends.
    geometry "$details"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 20))
    sleep 3
    measure "${names[$card]}"
    close_details
    sleep 0.5
  done
  xdotool key Escape
  for _ in $(seq 1 30); do find_popup || break; sleep 0.1; done
  find_popup && fail "the popover did not close"
  sleep 2  # past the settling second
done

if [ "$rounds" -gt 1 ]; then
  echo "medians over $rounds rounds (range):"
  for state in "popover closed" "popover open" "${names[@]}"; do
    grep -F "$state:" "$results" | python3 -c '
import re, statistics, sys
state = sys.argv[1]
rows = [l for l in sys.stdin]
cpu = [float(re.search(r"= ([0-9.]+) %\)", l).group(1)) for l in rows]
wake = [float(re.search(r"([0-9.]+) wake-ups/s", l).group(1)) for l in rows]
print(f"  {state:18s} {statistics.median(cpu):.3f} % ({min(cpu):.3f}-{max(cpu):.3f}) of one core (schedstat); "
      f"{statistics.median(wake):.1f} ({min(wake):.1f}-{max(wake):.1f}) wake-ups/s")
' "$state"
  done
fi
