#!/usr/bin/env bash
# The browser script against Debian's Chromium with two windows on Xvfb: each check answers
# the page of the window in front, also after going back and forth between the two (the
# kept bus connection remembers the window it found last and must notice when it is no
# longer the active one), and the page of the tab in front after going back and forth
# between two tabs of one window (it also remembers the page that window showed).
set -euo pipefail
resources=$1
page_script=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed (scripts/install-deps.sh --tests installs it)"; exit 1; }

unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/browser-session.sh"
start_session_bus
page_server one two three
start_browser chromium "http://localhost:$port/one.html"
first=$window
wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "chromium did not load page one"

# Checks every 0.3 s in one process, as the program's checks share one connection.
"$page_script" "$resources/Chrome.scpt" --every 0.3 >"$work/checks.log" 2>&1 &
checker=$!
tray_pids+=($checker)
check() { tail -n 1 "$work/checks.log"; }
# expect WINDOW PAGE: that window activated, the check answers its page (Chromium
# updates its accessibility states shortly after the window manager's switch).
expect() {
  local page=$2
  focus "$1"
  wait_for '[ "$(check)" = "http://localhost:$port/$page" ]' 10 "not $page with window $1 in front: $(check)"
}
expect "$first" one.html

open_chromium_page --new-window "http://localhost:$port/two.html"
second=""
for _ in $(seq 1 100); do
  second=$(xdotool search --onlyvisible --class chromium 2>/dev/null | grep -vx "$first" | tail -1 || true)
  [ -n "$second" ] && xdotool getwindowgeometry "$second" >/dev/null 2>&1 && break
  second=""
  sleep 0.2
done
[ -n "$second" ] || fail "no second chromium window"
wait_for 'grep -q "GET /two.html" "$work/http.log"' 30 "chromium did not load page two"

for round in 1 2 3; do
  expect "$second" two.html
  expect "$first" one.html
done
# A second tab in the first window, then back and forth between its two tabs.
focus "$first"
open_chromium_page "http://localhost:$port/three.html"
wait_for 'grep -q "GET /three.html" "$work/http.log"' 30 "chromium did not load page three"
for round in 1 2 3; do
  expect "$first" three.html
  xdotool key --window "$first" ctrl+1
  expect "$first" one.html
  xdotool key --window "$first" ctrl+2
done
connections=$(a11y_connections "$checker")
[ "$connections" -eq 1 ] || fail "not one accessibility-bus connection for the checks: $connections"
echo "browser windows end to end: ok"
