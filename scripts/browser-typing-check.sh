#!/usr/bin/env bash
# Does reading a browser's page over the accessibility bus make it crash while the user
# types into its address bar? Each run starts a private Xvfb, window manager and session
# bus, the browser with accessibility on at a local page, and (unless --reader none) runs
# the browser's script resource every --period seconds with the program's page-script
# runner (tests/orvelin_page_script of the build), as the program's polling does;
# then types three addresses into the address bar and looks whether the browser is still
# alive. Prints one line per run and the crash count.
#
#   scripts/browser-typing-check.sh [--browser chromium|firefox-esr] [--runs N]
#       [--reader poll|none] [--period SECONDS] [--build DIR]
#
# Exit status 0 when no run crashed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
browser=chromium
runs=10
reader=poll
period=2
build=$root/build
one=false
while [ $# -gt 0 ]; do
  case $1 in
    --browser) browser=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --reader) reader=$2; shift 2 ;;
    --period) period=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --one) one=true; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
case $browser in
  chromium) script=Chrome.scpt ;;
  firefox-esr) script=Firefox.scpt ;;
  *) echo "unknown browser: $browser" >&2; exit 2 ;;
esac
[ "$reader" = none ] || [ -x "$build/tests/orvelin_page_script" ] || { echo "build the tests first (scripts/build.sh)" >&2; exit 2; }
command -v "$browser" >/dev/null || { echo "$browser is not installed (scripts/install-deps.sh installs it)" >&2; exit 2; }

if ! $one; then
  crashes=0
  for i in $(seq 1 "$runs"); do
    line=$("$0" --one --browser "$browser" --reader "$reader" --period "$period" --build "$build" 2>&1 | tail -1) || true
    echo "run $i: $line"
    case $line in crashed*) crashes=$((crashes + 1)) ;; ok*) ;; *) echo "run $i did not complete" >&2 ;; esac
  done
  echo "$browser, reader $reader every ${period} s: $crashes crashes in $runs runs"
  [ "$crashes" -eq 0 ]
  exit
fi

# One run.
unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/browser-session.sh"
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$HOME"
start_session_bus

page_server one two three
start_browser "$browser" "http://localhost:$port/one.html"
wait_for 'grep -q "GET /one.html" "$work/http.log"' 20 "$browser did not load page one"

reads=0
if [ "$reader" = poll ]; then
  # One process for all checks, as the program keeps one bus connection for them.
  "$build/tests/orvelin_page_script" "$build/resources/$script" --every "$period" >>"$work/reader.log" 2>&1 &
  tray_pids+=($!)
fi

sleep 3
alive() { kill -0 "$browser_pid" 2>/dev/null && ! grep -q "Received signal 11" "$work/browser.log"; }
for page in two three one; do
  alive || break
  xdotool key --window "$window" ctrl+l
  sleep 0.3
  xdotool type --delay 60 "http://localhost:$port/$page.html"
  xdotool key Return
  sleep 3
done
alive && sleep 2
[ -f "$work/reader.log" ] && reads=$(grep -c '^[a-z-]*:' "$work/reader.log" || true)

if alive; then
  echo "ok ($reads addresses read)"
else
  status=""
  if ! kill -0 "$browser_pid" 2>/dev/null; then
    wait "$browser_pid" 2>/dev/null || status=$?
  fi
  signal=$(grep -m1 -o "Received signal [0-9]* [A-Z_]*" "$work/browser.log" || true)
  echo "crashed (${signal:-exit status $status}; $reads addresses read)"
fi
