#!/usr/bin/env bash
# Does reading a browser's page over the accessibility bus make it crash while the user
# types into its address bar? Each run starts a private Xvfb, window manager and session
# bus, the browser with accessibility on at a local page, and (unless --reader none) runs
# the browser's script resource every --period seconds, as the program's polling does;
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
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache ORVELIN_HELPERS=$build
mkdir -p "$HOME"
start_session_bus

mkdir -p "$work/site"
for page in one two three; do
  echo "<html><head><title>$page</title></head><body><h1>page $page</h1><p>text</p></body></html>" >"$work/site/$page.html"
done
PYTHONUNBUFFERED=1 python3 -m http.server 0 --bind 127.0.0.1 -d "$work/site" >"$work/http.log" 2>&1 &
tray_pids+=($!)
wait_for 'grep -q "port" "$work/http.log"' 10 "the page server did not start"
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.log" | head -1)

case $browser in
  chromium)
    sandbox=()
    [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
    GNOME_ACCESSIBILITY=1 chromium "${sandbox[@]}" --user-data-dir="$work/profile" --no-first-run \
      --no-default-browser-check --disable-gpu --password-store=basic --window-size=900,700 \
      --window-position=0,0 "http://localhost:$port/one.html" >"$work/browser.log" 2>&1 &
    class=chromium ;;
  firefox-esr)
    mkdir -p "$work/profile"
    # No first-run pages, no updates or telemetry: the run stays on the local server.
    cat >"$work/profile/user.js" <<'JS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("app.update.enabled", false);
JS
    GNOME_ACCESSIBILITY=1 firefox-esr --no-remote --profile "$work/profile" -width 900 -height 700 \
      "http://localhost:$port/one.html" >"$work/browser.log" 2>&1 &
    class=firefox ;;
esac
browser_pid=$!
tray_pids+=($browser_pid)

# Browsers map and drop windows of their own while they start: ask again until one stays.
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && break
  window=""
  sleep 0.2
done
[ -n "$window" ] || fail "no $browser window"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowactivate "$window" || true
wait_for 'grep -q "GET /one.html" "$work/http.log"' 20 "$browser did not load page one"

reads=0
if [ "$reader" = poll ]; then
  (
    while true; do
      "$build/resources/$script" >>"$work/reader.log" 2>&1 || true
      sleep "$period"
    done
  ) &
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
