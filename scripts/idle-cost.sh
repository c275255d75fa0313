#!/usr/bin/env bash
# The running program's idle cost under Xvfb with a tray host, state by state: the popover
# closed, the popover open with nothing under the pointer, and each card's details open
# (CPU, memory, internal disk, network, connected devices); then, round by round in the
# same minutes, a terminal in front (the popover closed, no browser in front) next to a
# browser in front, whose page the program checks every 2 s with the browser's page script,
# asking the accessibility bus on its kept connection. For each quiet stretch:
# processor time as a share of one core (utime + stime of /proc/<pid>/stat, and finer, the
# threads' schedstat), wake-ups per second (voluntary + non-voluntary context switches,
# summed over the threads of /proc/<pid>/task), and resident memory at its end (VmRSS,
# Pss of smaps_rollup). With several rounds, the median of each state follows.
#
#   scripts/idle-cost.sh [build dir] [seconds per state] [rounds] [browser]
#
# With IDLE_COST_BROWSER_ONLY=1 the popover's states are left out.
#
# conky (when installed) runs beside the program through the whole run, updating every
# 2 s, and each stretch gives its share and the program's as a multiple of it: both in the
# same minutes, so what the machine's other work does to both cancels out.
# IDLE_COST_CONKY=text gives conky the same items as text alone (no processor graph, no
# bars), the cheapest conky of the kind; the default, graph, draws them as most users do.
# IDLE_COST_BUSY_LOOPS=N (default 0) keeps N busy loops running as a fixed background
# through the run, as a user's machine has other work. With orvelin_damage_probe in the
# build folder, the stretches with a popover open also say what reaches the X server from
# its window: frames per second, repainted and changed pixels per frame.
#
# browser: chromium (the default), firefox-esr, or none. With a browser in front, the
# program's reaped children (cutime + cstime: every process it started and waited for) are
# counted apart and added to the program's share; the sum is compared with the program's
# share with the terminal in front in the same round, and the difference of the program's
# own shares, per check, is what a page check costs in the program. That difference moves
# with the rest of the program's wake-ups; the polling thread's own time and switches per
# check (the thread "browser.timer") are given beside it. The program's
# connections on the accessibility bus are counted at the stretch's end (one is kept for
# the checks). The session has its own bus, as a desktop session does (the accessibility
# bus needs one).
#
# A thread that ends within a stretch takes its time and switches with it (Qt's pooled
# painting threads end 30 s after their last work), so a stretch counts the threads alive
# at its end only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
seconds=${2:-60}
rounds=${3:-1}
browser=${4:-chromium}
app=$build/ORVELIN_Rurovod_Menu
[ -x "$app" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"
source "$root/scripts/lib/browser-session.sh"
export ORVELIN_RESOURCES=${ORVELIN_RESOURCES:-$build/resources}
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
case $browser in
  chromium | firefox-esr | none) ;;
  *) echo "unknown browser: $browser" >&2; exit 2 ;;
esac
if [ "$browser" != none ] && ! command -v "$browser" >/dev/null; then
  echo "$browser is not installed (scripts/install-deps.sh installs it)" >&2; exit 2
fi
start_session_bus

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# Processor time of the program's reaped children (the browser scripts and their client).
child_ticks() { awk '{ print $16 + $17 }' "/proc/$app_pid/stat"; }
# "tid nanoseconds-on-a-processor switches name" per thread (schedstat is finer than the
# 10 ms ticks; switches are the voluntary and non-voluntary context switches).
threads() {
  local task
  for task in /proc/"$app_pid"/task/*; do
    { read -r ns _ <"$task/schedstat" &&
      awk -v t="${task##*/}" -v ns="$ns" -v name="$(cat "$task/comm")" \
        '/ctxt_switches:/ { s += $2 } END { print t, ns, s, name }' "$task/status"; } 2>/dev/null || true
  done
}
kib() { awk -v k="$1:" '$1 == k { print $2 }' "$2"; }
# Nanoseconds on a processor of all threads of a process.
process_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# The fixed background: busy loops of the script's own, ended with the session.
for _ in $(seq 1 "${IDLE_COST_BUSY_LOOPS:-0}"); do
  bash -c 'while :; do :; done' &
  tray_pids+=($!)
done
# conky as its users run it: a window of its own with processor, memory, disk and load,
# updated every 2 s (no process list, which would cost it more on a busy machine).
conky_pid=""
if command -v conky >/dev/null; then
  cat >"$work/conky.conf" <<'CONKY'
conky.config = {
  update_interval = 2, out_to_x = true, out_to_console = false, own_window = true,
  own_window_type = 'normal', alignment = 'top_left', gap_x = 900, gap_y = 400,
  double_buffer = true, use_xft = true, font = 'DejaVu Sans:size=9',
  background = false, total_run_times = 0,
}
CONKY
  if [ "${IDLE_COST_CONKY:-graph}" = text ]; then
    cat >>"$work/conky.conf" <<'CONKY'
conky.text = [[
CPU ${cpu cpu0}%
RAM ${mem} / ${memmax}
Root ${fs_used /} / ${fs_size /}
Uptime ${uptime}  Load ${loadavg}
Processes ${processes}  Running ${running_processes}
]]
CONKY
  else
    cat >>"$work/conky.conf" <<'CONKY'
conky.text = [[
CPU ${cpu cpu0}% ${cpubar cpu0}
${cpugraph cpu0}
RAM ${mem} / ${memmax} ${membar}
Root ${fs_used /} / ${fs_size /}
Uptime ${uptime}  Load ${loadavg}
Processes ${processes}  Running ${running_processes}
]]
CONKY
  fi
fi
probe=$build/orvelin_damage_probe
[ -x "$probe" ] || probe=""
probe_window=""  # the window the probe watches in the next stretch, if any

results=$work/results.txt
: >"$results"

# One stretch: share of one core, wake-ups per second, memory at its end.
measure() {
  local label=$1 t0 t1 hz ns woken c0 c1 extra=""
  hz=$(getconf CLK_TCK)
  local k0=0 k1=0 probe_pid=""
  threads >"$work/threads0"
  t0=$(ticks); c0=$(child_ticks)
  [ -n "$conky_pid" ] && k0=$(process_ns "$conky_pid")
  if [ -n "$probe" ] && [ -n "$probe_window" ]; then
    "$probe" "$probe_window" "$seconds" >"$work/probe.txt" 2>&1 &
    probe_pid=$!
  fi
  sleep "$seconds"
  t1=$(ticks); c1=$(child_ticks)
  [ -n "$conky_pid" ] && k1=$(process_ns "$conky_pid")
  threads >"$work/threads1"
  if [ -n "$probe_pid" ]; then
    wait "$probe_pid" || true
    extra+="; X server: $(cat "$work/probe.txt")"
  fi
  if [ -n "$conky_pid" ]; then
    extra+=$(awk -v k=$((k1 - k0)) -v s="$seconds" -v p="$(awk 'NR == FNR { ns[$1] = $2; next }
        { n += $2 - ns[$1] } END { printf "%.0f", n }' "$work/threads0" "$work/threads1")" \
      'BEGIN { printf "; conky %.3f %% = program %.2fx conky", 100 * k / 1e9 / s, (k > 0 ? p / k : 0) }')
  fi
  if [ "$label" = "browser in front" ]; then
    # One check every 2 s.
    local checks=$((seconds / 2))
    extra+=$(awk -v c=$((c1 - c0)) -v hz="$hz" -v n="$checks" -v b="$(a11y_connections "$app_pid")" \
      'BEGIN { printf "; reaped children %d ticks = %.1f ms per check (%d checks); %d accessibility-bus connections",
               c, 1000 * c / hz / n, n, b }')
    child_ns=$(( (c1 - c0) * 1000000000 / hz ))
    # The browser's polling thread alone: the checks without the rest of the program,
    # whose own wake-ups vary more from stretch to stretch than a check costs.
    extra+=$(awk -v n="$checks" 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
        $4 == "browser.timer" { t += $2 - ns[$1]; w += $3 - sw[$1] }
        END { printf "; polling thread %.3f ms and %.1f switches per check", t / 1e6 / n, w / n }' \
      "$work/threads0" "$work/threads1")
  fi
  # New threads count from zero; threads gone meanwhile are not in the second reading.
  read -r ns woken < <(awk 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
      { n += $2 - ns[$1]; w += $3 - sw[$1] } END { printf "%.0f %.0f\n", n, w }' "$work/threads0" "$work/threads1")
  last_ns=$ns
  if [ "$label" = "browser in front" ]; then
    extra+=$(awk -v p="$ns" -v c="$child_ns" -v b="$baseline_ns" -v n=$((seconds / 2)) -v s="$seconds" \
      'BEGIN { t = p + c; printf "; with helpers %.3f %% = %.2fx the terminal stretch (%.3f %%); page check in the program %.3f ms",
               100 * t / 1e9 / s, (b > 0 ? t / b : 0), 100 * b / 1e9 / s, (p - b) / 1e6 / n }')
  fi
  awk -v l="$label" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v ns="$ns" -v w="$woken" \
      -v rss="$(kib VmRSS "/proc/$app_pid/status")" -v pss="$(kib Pss "/proc/$app_pid/smaps_rollup")" \
      -v th="$(ls /proc/"$app_pid"/task | wc -l)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
      -v extra="$extra" \
      'BEGIN { printf "%-22s cpu %.2f s over %d s = %.2f %% (schedstat %.1f ms = %.3f %%); %.1f wake-ups/s; %d threads; VmRSS %d KiB; Pss %d KiB; load %s%s\n",
               l ":", d / hz, s, 100 * d / hz / s, ns / 1e6, 100 * ns / 1e9 / s, w / s, th, rss, pss, load, extra }' | tee -a "$results"
}

# The pointer on the popover's title: over the popover, on no card.
pointer_on_title() { xdotool mousemove $((pop_x + 200)) $((pop_y + 20)); }

names=("cpu details" "memory details" "disk details" "network details" "devices details")
start_app
if [ -f "$work/conky.conf" ]; then
  conky -q -c "$work/conky.conf" >/dev/null 2>&1 &
  conky_pid=$!
  tray_pids+=("$conky_pid")
fi
sleep 5  # start-up and the first samples
for round in $(seq 1 "$rounds"); do
  [ "${IDLE_COST_BROWSER_ONLY:-0}" = 1 ] && break
  log "round $round of $rounds"
  measure "popover closed"
  open_popup
  pointer_on_title
  sleep 2
  probe_window=$popup
  measure "popover open"
  find_cards
  for card in 0 1 2 3 4; do
    open_details "$card"
    # Off the card and onto the details popover's title; the disk panel's first scan ends.
    geometry "$details"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 20))
    sleep 3
    probe_window=$details
    measure "${names[$card]}"
    probe_window=""
    close_details
    sleep 0.5
  done
  xdotool key Escape
  for _ in $(seq 1 30); do find_popup || break; sleep 0.1; done
  find_popup && fail "the popover did not close"
  sleep 2  # past the settling second
done

# A terminal in front, then a browser in front at a local page (the program checks its
# address every 2 s), round by round, so both stretches share the machine's minutes.
if [ "$browser" != none ]; then
  page_server index
  xterm -geometry 80x24+950+0 -e sleep infinity &
  tray_pids+=($!)
  terminal=""
  for _ in $(seq 1 100); do
    terminal=$(xdotool search --onlyvisible --class xterm 2>/dev/null | tail -1 || true)
    [ -n "$terminal" ] && break
    sleep 0.1
  done
  [ -n "$terminal" ] || fail "no terminal window"
  start_browser "$browser" "http://localhost:$port/index.html"
  wait_for 'grep -q "GET /index.html" "$work/http.log"' 30 "$browser did not load the page"
  # The first checks connect and find the page.
  wait_for '[ "$(a11y_connections "$app_pid")" -eq 1 ]' 30 "no accessibility-bus connection for the checks"
  for round in $(seq 1 "$rounds"); do
    xdotool windowactivate --sync "$terminal" 2>/dev/null || xdotool windowactivate "$terminal"
    sleep 3
    measure "terminal in front"
    baseline_ns=$last_ns
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowactivate "$window"
    # The connection went while the terminal was in front: the first check makes a new one.
    wait_for '[ "$(a11y_connections "$app_pid")" -eq 1 ]' 30 "no accessibility-bus connection for the checks"
    sleep 5
    measure "browser in front"
  done
fi

if [ "$rounds" -gt 1 ]; then
  echo "medians over $rounds rounds (range):"
  states=()
  [ "${IDLE_COST_BROWSER_ONLY:-0}" = 1 ] || states=("popover closed" "popover open" "${names[@]}")
  [ "$browser" != none ] && states+=("terminal in front" "browser in front")
  for state in "${states[@]}"; do
    grep -F "$state:" "$results" | python3 -c '
import re, statistics, sys
state = sys.argv[1]
rows = [l for l in sys.stdin]
# "median unit (lowest-highest)" of a figure of each round.
def span(values, form, unit=""):
    return f"{statistics.median(values):{form}}{unit} ({min(values):{form}}-{max(values):{form}})"
def found(pattern):
    matches = [re.search(pattern, l) for l in rows]
    return matches if rows and all(matches) else None
cpu = [float(re.search(r"= ([0-9.]+) %\)", l).group(1)) for l in rows]
wake = [float(re.search(r"([0-9.]+) wake-ups/s", l).group(1)) for l in rows]
print(f"  {state:18s} {span(cpu, '.3f', ' %')} of one core (schedstat); {span(wake, '.1f')} wake-ups/s")
if conky := found(r"conky ([0-9.]+) % = program ([0-9.]+)x"):
    print(f"  {state:18s} conky {span([float(m.group(1)) for m in conky], '.3f', ' %')}; "
          f"program {span([float(m.group(2)) for m in conky], '.2f', 'x')} conky")
if frames := found(r"= ([0-9.]+) frames/s; repainted ([0-9]+) px/frame .*changed ([0-9]+) px/frame .*; ([0-9]+) frames changed no pixel"):
    print(f"  {state:18s} X server {span([float(m.group(1)) for m in frames], '.1f')} frames/s; "
          f"repainted {span([int(m.group(2)) for m in frames], 'd')} px/frame; changed {span([int(m.group(3)) for m in frames], 'd')} px/frame; "
          f"{sum(int(m.group(4)) for m in frames)} frames changed nothing")
if checks := found(r"with helpers ([0-9.]+) % = ([0-9.]+)x.*page check in the program ([-0-9.]+) ms"):
    children = sum(int(re.search(r"reaped children ([0-9]+) ticks", l).group(1)) for l in rows)
    print(f"  {state:18s} with helpers {span([float(m.group(2)) for m in checks], '.2f', 'x')} the terminal stretch; "
          f"page check in the program {span([float(m.group(3)) for m in checks], '.3f', ' ms')}; "
          f"reaped children {children} ticks in all")
if polling := found(r"polling thread ([0-9.]+) ms and ([0-9.]+) switches"):
    print(f"  {state:18s} polling thread {span([float(m.group(1)) for m in polling], '.3f', ' ms')} and "
          f"{span([float(m.group(2)) for m in polling], '.1f')} switches per check")
' "$state"
  done
fi
