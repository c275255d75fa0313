#!/usr/bin/env bash
# The running program's idle cost under Xvfb with a tray host: processor time (user +
# system, from /proc/<pid>/stat) over a quiet stretch, and resident memory (VmRSS,
# and Pss from smaps_rollup), first with the popover closed, then with it open.
#
#   scripts/idle-cost.sh [build dir] [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-60}
app=$build/ORVELIN_Rurovod_Menu
work=$(mktemp -d)
unset DISPLAY
source "$root/scripts/headless-session.sh"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "${HEADLESS_PIDS[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export ORVELIN_DATA_BASE=$work/data ORVELIN_GROUP_CONTAINER=$work/group HOME=$work/home
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$root/scripts/lib/details-session.sh"

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# Nanoseconds on a processor, summed over the threads (finer than the 10 ms ticks).
oncpu() { cat /proc/"$app_pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f", s }'; }
kib() { awk -v k="$1:" '$1 == k { print $2 }' "$2"; }

# One stretch: processor time as a share of one core, and memory at its end.
measure() {
  local label=$1 t0 t1 n0 n1 hz
  hz=$(getconf CLK_TCK)
  t0=$(ticks); n0=$(oncpu)
  sleep "$seconds"
  t1=$(ticks); n1=$(oncpu)
  awk -v l="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v ns=$((n1 - n0)) \
      -v rss="$(kib VmRSS "/proc/$app_pid/status")" -v pss="$(kib Pss "/proc/$app_pid/smaps_rollup")" \
      'BEGIN { printf "%s: cpu %.2f s over %d s = %.2f %% of one core (schedstat %.1f ms = %.3f %%); VmRSS %d KiB; Pss %d KiB\n", l, d / hz, s, 100 * d / hz / s, ns / 1e6, 100 * ns / 1e9 / s, rss, pss }'
}

start_app
sleep 5  # start-up and the first samples
measure "popover closed"
open_popup
sleep 2
measure "popover open"
