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
# Two peers run beside the program through the whole run, as their users run them, and each
# stretch gives their shares and the program's as a multiple of each: all in the same
# minutes, so what the machine's other work does to them cancels out. conky (when
# installed) updates every 2 s in a window of its own, with the graphs and bars of what the
# popover shows: processor and memory graphs and bars, the network's speeds and graphs, the
# root volume's bar (no process counting, which costs it more than all the rest).
# IDLE_COST_CONKY=text gives it the same items as text alone. gkrellm (when installed)
# runs with its default charts, in its own window, with a configuration of its own.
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
# check (the thread "browser.timer") are given beside it, and what the session and the
# accessibility bus daemons spend for a check (their time with the browser in front less
# their time with the terminal in front, per check), added to it. The program's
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
# The network interface of the default route (what the popover's network card follows).
iface=$(awk '$2 == "00000000" { print $1; exit }' /proc/net/route)
[ -n "$iface" ] || iface=lo
peer_names=()
peer_pids=()
conky_conf=""
if command -v conky >/dev/null; then
  conky_conf=$work/conky.conf
  cat >"$conky_conf" <<'CONKY'
conky.config = {
  update_interval = 2, out_to_x = true, out_to_console = false, own_window = true,
  own_window_type = 'normal', alignment = 'top_left', gap_x = 900, gap_y = 400,
  double_buffer = true, use_xft = true, font = 'DejaVu Sans:size=9',
  background = false, total_run_times = 0,
}
CONKY
  if [ "${IDLE_COST_CONKY:-graph}" = text ]; then
    cat >>"$conky_conf" <<CONKY
conky.text = [[
CPU \${cpu cpu0}%
RAM \${mem} / \${memmax} \${memperc}%
Down \${downspeed $iface}  Up \${upspeed $iface}
Root \${fs_used /} / \${fs_size /}
]]
CONKY
  else
    cat >>"$conky_conf" <<CONKY
conky.text = [[
CPU \${cpu cpu0}% \${cpubar cpu0}
\${cpugraph cpu0}
RAM \${mem} / \${memmax} \${membar}
\${memgraph}
Down \${downspeed $iface} \${downspeedgraph $iface}
Up \${upspeed $iface} \${upspeedgraph $iface}
Root \${fs_used /} / \${fs_size /} \${fs_bar /}
]]
CONKY
  fi
else
  log "conky is not installed: no conky beside the program"
fi
command -v gkrellm >/dev/null || log "gkrellm is not installed: no gkrellm beside the program"
probe=$build/orvelin_damage_probe
[ -x "$probe" ] || probe=""
probe_window=""  # the window the probe watches in the next stretch, if any

results=$work/results.txt
: >"$results"

# "session-ns accessibility-ns": the processor time of the session's bus daemon and of the
# accessibility bus's (started for the session's bus by the bus launcher, which leaves the
# script's process tree; none until a program asks for it).
bus_daemons_ns() {
  local a11y=0 pid
  for pid in $(own_processes "$(command -v dbus-daemon)"); do
    [ "$pid" != "$DBUS_PID" ] && a11y=$((a11y + $(process_ns "$pid")))
  done
  echo "$(process_ns "$DBUS_PID") $a11y"
}

# One stretch: share of one core, wake-ups per second, memory at its end.
measure() {
  local label=$1 t0 t1 hz ns woken c0 c1 extra="" i bus0 bus1
  hz=$(getconf CLK_TCK)
  local probe_pid="" peer0=() peer1=()
  threads >"$work/threads0"
  t0=$(ticks); c0=$(child_ticks)
  for i in "${!peer_pids[@]}"; do peer0[i]=$(process_ns "${peer_pids[i]}"); done
  bus0=$(bus_daemons_ns)
  if [ -n "$probe" ] && [ -n "$probe_window" ]; then
    "$probe" "$probe_window" "$seconds" >"$work/probe.txt" 2>&1 &
    probe_pid=$!
  fi
  sleep "$seconds"
  t1=$(ticks); c1=$(child_ticks)
  for i in "${!peer_pids[@]}"; do peer1[i]=$(process_ns "${peer_pids[i]}"); done
  bus1=$(bus_daemons_ns)
  threads >"$work/threads1"
  if [ -n "$probe_pid" ]; then
    wait "$probe_pid" || true
    extra+="; X server: $(cat "$work/probe.txt")"
  fi
  # New threads count from zero; threads gone meanwhile are not in the second reading.
  read -r ns woken < <(awk 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
      { n += $2 - ns[$1]; w += $3 - sw[$1] } END { printf "%.0f %.0f\n", n, w }' "$work/threads0" "$work/threads1")
  for i in "${!peer_pids[@]}"; do
    extra+=$(awk -v name="${peer_names[i]}" -v k=$((peer1[i] - peer0[i])) -v s="$seconds" -v p="$ns" \
      'BEGIN { printf "; %s %.3f %% = program %.2fx %s", name, 100 * k / 1e9 / s, (k > 0 ? p / k : 0), name }')
  done
  # The bus daemons' time in this stretch, session and accessibility.
  read -r bus_session bus_a11y < <(awk -v a="$bus0" -v b="$bus1" \
    'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.0f %.0f\n", y[1] - x[1], y[2] - x[2] }')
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
    extra+=$(awk -v p="$ns" -v c="$child_ns" -v b="$baseline_ns" -v n="$checks" -v s="$seconds" \
      'BEGIN { t = p + c; printf "; with helpers %.3f %% = %.2fx the terminal stretch (%.3f %%); page check in the program %.3f ms",
               100 * t / 1e9 / s, (b > 0 ? t / b : 0), 100 * b / 1e9 / s, (p - b) / 1e6 / n }')
    # The daemons pass a check's questions and answers on: what they spend more than with
    # the terminal in front is the check's too.
    extra+=$(awk -v p="$ns" -v b="$baseline_ns" -v n="$checks" -v s1="$bus_session" -v a1="$bus_a11y" \
      -v s0="$baseline_bus_session" -v a0="$baseline_bus_a11y" \
      'BEGIN { s = (s1 - s0) / 1e6 / n; a = (a1 - a0) / 1e6 / n
               printf "; bus daemons %.3f ms per check (session %.3f, accessibility %.3f); page check with them %.3f ms",
                      s + a, s, a, (p - b) / 1e6 / n + s + a }')
  fi
  if [ "$label" = "terminal in front" ]; then
    baseline_ns=$ns baseline_bus_session=$bus_session baseline_bus_a11y=$bus_a11y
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
if [ -n "$conky_conf" ]; then
  conky -q -c "$conky_conf" >/dev/null 2>&1 &
  peer_names+=(conky); peer_pids+=($!); tray_pids+=($!)
fi
if command -v gkrellm >/dev/null; then
  # The default charts, at the screen's right edge. An empty configuration keeps them all
  # and spares the first run's note, a window of its own that the popovers could meet.
  mkdir -p "$HOME/.gkrellm2"
  : >"$HOME/.gkrellm2/user-config"
  gkrellm -g +1160+0 >/dev/null 2>&1 &
  peer_names+=(gkrellm); peer_pids+=($!); tray_pids+=($!)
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
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowactivate "$window"
    # The connection went while the terminal was in front: the first check makes a new one.
    wait_for '[ "$(a11y_connections "$app_pid")" -eq 1 ]' 30 "no accessibility-bus connection for the checks"
    sleep 5
    measure "browser in front"
  done
fi

if [ "$rounds" -gt 1 ]; then
  states=()
  [ "${IDLE_COST_BROWSER_ONLY:-0}" = 1 ] || states=("popover closed" "popover open" "${names[@]}")
  [ "$browser" != none ] && states+=("terminal in front" "browser in front")
  python3 "$root/scripts/lib/idle-cost-summary.py" "$results" "${states[@]}"
fi
