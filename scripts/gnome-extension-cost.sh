#!/usr/bin/env bash
# What the program's GNOME Shell extension costs the shell: a headless GNOME Shell
# (scripts/lib/gnome-session.sh) with two Wayland windows switched every half second and
# the program recording, the shell's processor time (the schedstat run time of all its
# threads) per stretch as a share of one core, with the extension enabled and disabled in
# turn, round by round in the same minutes, then the median of each state.
#
#   scripts/gnome-extension-cost.sh [build dir] [seconds per stretch] [rounds]
#
# The switches go through the shell's Eval in both states alike, so what they cost is in
# both figures; the difference is the extension's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-60}
rounds=${3:-2}
program=$build/ORVELIN_Rurovod_Menu
resources=$build/resources
window_program=$build/tests/orvelin_wayland_window
[ -x "$program" ] && [ -x "$window_program" ] || { echo "build the program and its tests in $build first"; exit 1; }

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/gnome-session.sh"
source "$root/tests/statistics/recording-session.sh"
source "$root/tests/statistics/gnome-recording.sh"
switches true false
gnome_with_extension
start_recording_program
wait_for_table stats_application 20
for id in org.example.One org.example.Two; do
  QT_QPA_PLATFORM=wayland "$window_program" "$id" >/dev/null 2>&1 &
  tray_pids+=($!)
  wait_for "gnome_has $id" 20 "GNOME Shell shows no window of $id"
done

shell_ns() { cat /proc/"$gnome_pid"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
results=()
for round in $(seq 1 "$rounds"); do
  for state in enabled disabled; do
    if [ "$state" = enabled ]; then
      gnome_eval "Main.extensionManager.enableExtension('$front_uuid')" >/dev/null
    else
      gnome_eval "Main.extensionManager.disableExtension('$front_uuid')" >/dev/null
    fi
    sleep 2
    rows_before=$(rows)
    start_ns=$(shell_ns)
    start=$(date +%s%N)
    n=0
    while [ $(( ($(date +%s%N) - start) / 1000000000 )) -lt "$seconds" ]; do
      if [ $((n % 2)) -eq 0 ]; then gnome_focus org.example.One; else gnome_focus org.example.Two; fi
      n=$((n + 1))
      sleep 0.5
    done
    share=$(awk -v ns=$(( $(shell_ns) - start_ns )) -v wall=$(( $(date +%s%N) - start )) 'BEGIN { printf "%.2f", 100 * ns / wall }')
    results+=("$state $share")
    printf 'round %d  extension %-8s  shell %6s %% of one core  %4d switches  %3d rows\n' \
      "$round" "$state" "$share" "$n" $(( $(rows) - rows_before ))
  done
done
for state in enabled disabled; do
  printf '%s\n' "${results[@]}" | awk -v s="$state" '$1 == s { print $2 }' | sort -n |
    awk -v s="$state" '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
      printf "median, extension %-8s  shell %6.2f %% of one core (range %.2f-%.2f, %d rounds)\n", s, m, v[1], v[NR], NR }'
done
