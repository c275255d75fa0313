#!/usr/bin/env bash
# The page rows of real browsers on a real X server add up to the time the pages were in
# front. One part per run (the third argument):
#   startup      Chromium in front when the program starts: its page has its row, as long
#                as Chromium's application row.
#   alternation  Chromium and Firefox ESR in front in turn with a terminal, 1 to 3 s each,
#                for 60 s: each browser's page seconds are within 2 % of its application
#                seconds.
#   restore      Chromium, then Firefox ESR, alone on the screen, minimised for 6 s, then
#                restored for 20 s: one page row of 20 s (within 1 s).
set -euo pipefail
program=$1
resources=$2
part=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for browser in chromium firefox-esr; do
  command -v "$browser" >/dev/null || { echo "$browser is not installed (scripts/install-deps.sh --tests installs it)"; exit 1; }
done

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$here/recording-session.sh"
# Site icons are not looked at here: a host that refuses at once.
export ORVELIN_FAVICON_HOST=127.0.0.1:1
switches true true
local_site one two
start_session_bus

page_rows() { sql "SELECT id, browser, url, round(time_use, 2) FROM stats_url ORDER BY id"; }
fail_details() {
  echo "--- page rows"; page_rows
  echo "--- application rows"; sql "SELECT id, name, round(time_use, 2) FROM stats_application ORDER BY id"
  echo "--- program output"; tail -40 "$work/out.log"
}
start_program() {
  "$program" >"$work/out.log" 2>&1 &
  app_pid=$!
  wait_for_table stats_url 20
}
# settle_all: until neither table changes for a second (the page recorder has its own thread).
settle_all() {
  local a b
  a="$(rows) $(rows stats_url)"
  while sleep 1; b="$(rows) $(rows stats_url)"; [ "$a" != "$b" ]; do a=$b; done
}
last_id() { sql "SELECT coalesce(max(id), 0) FROM $1"; }
# seconds TABLE COLUMN NAME FROM_ID: the time of that program's rows after FROM_ID.
seconds() { sql "SELECT coalesce(sum(time_use), 0) FROM $1 WHERE $2 = '$3' AND id > $4"; }

xterm -geometry 40x10+950+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)

case $part in
  startup)
    start_browser chromium "http://localhost:$port/one.html"
    wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "chromium did not load page one"
    sleep 2
    start_program
    sleep 5
    focus "$term"
    settle_all
    [ "$(sql "SELECT count(*) FROM stats_url WHERE browser = 'chromium' AND url = 'http://localhost:$port/one.html'")" -eq 1 ] \
      || fail "no one row for the page in front at start-up"
    page=$(seconds stats_url browser chromium 0)
    application=$(seconds stats_application name chromium 0)
    echo "page $page s, application $application s"
    awk -v p="$page" -v a="$application" 'BEGIN { exit !(a >= 4.5 && p >= a - 0.5 && p <= a + 0.1) }' \
      || fail "the page's row ($page s) is not as long as chromium's ($application s)"
    ;;
  alternation)
    start_program
    start_browser chromium "http://localhost:$port/one.html"
    chromium_window=$window
    wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "chromium did not load page one"
    start_browser firefox-esr "http://localhost:$port/two.html"
    firefox_window=$window
    wait_for 'grep -q "GET /two.html" "$work/http.log"' 30 "firefox did not load page two"
    # Each browser once in front for a while: their accessibility is up before the count.
    for w in "$chromium_window" "$firefox_window"; do focus "$w"; sleep 3; done
    focus "$term"
    sleep 1
    settle_all
    from_application=$(last_id stats_application)
    from_page=$(last_id stats_url)
    # In turn: a browser, the terminal, the other browser, the terminal; 1 to 3 s each.
    times=(1.0 2.5 1.5 3.0 2.0 1.2 2.8 1.8 2.2 1.4 2.6 1.1 2.9 1.6 2.4 1.3)
    turn=0
    started=$(date +%s)
    while [ $(($(date +%s) - started)) -lt 60 ]; do
      case $((turn % 4)) in
        0) focus "$chromium_window" ;;
        2) focus "$firefox_window" ;;
        *) focus "$term" ;;
      esac
      sleep "${times[$((turn % ${#times[@]}))]}"
      turn=$((turn + 1))
    done
    focus "$term"
    sleep 1
    settle_all
    for name in chromium firefox-esr; do
      page=$(seconds stats_url browser "$name" "$from_page")
      application=$(seconds stats_application name "$name" "$from_application")
      echo "$name: page $page s in $(sql "SELECT count(*) FROM stats_url WHERE browser = '$name' AND id > $from_page") rows, application $application s in $(sql "SELECT count(*) FROM stats_application WHERE name = '$name' AND id > $from_application") rows"
      awk -v p="$page" -v a="$application" 'BEGIN { d = p - a; if (d < 0) d = -d; exit !(a > 8 && d <= 0.02 * a) }' \
        || fail "$name's page seconds ($page) are not within 2 % of its application seconds ($application)"
    done
    ;;
  restore)
    start_program
    for browser in chromium firefox-esr; do
      loads=$(grep -c "GET /one.html" "$work/http.log" || true)
      start_browser "$browser" "http://localhost:$port/one.html"
      wait_for '[ "$(grep -c "GET /one.html" "$work/http.log")" -gt "$loads" ]' 30 "$browser did not load page one"
      sleep 3
      # Alone on the screen, then minimised: no window at the front.
      xdotool windowminimize --sync "$term" 2>/dev/null || xdotool windowminimize "$term"
      sleep 1
      before=$(rows stats_url)
      xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
      wait_for '[ "$(rows stats_url)" -gt "$before" ]' 10 "no row when $browser was minimised"
      sleep 6
      settle_all
      from_page=$(last_id stats_url)
      # Restored with no input: the same process in front again.
      focus "$window"
      sleep 20
      focus "$term"
      settle_all
      restored=$(sql "SELECT browser || ' ' || url || ' ' || time_use FROM stats_url WHERE id > $from_page")
      echo "after the restore: $restored"
      [ "$(sql "SELECT count(*) FROM stats_url WHERE id > $from_page")" -eq 1 ] || fail "not one page row after $browser's restore"
      sql "SELECT count(*) FROM stats_url WHERE id > $from_page AND browser = '$browser' AND url = 'http://localhost:$port/one.html' AND abs(time_use - 20) <= 1" \
        | grep -qx 1 || fail "$browser's restored page's row is not of 20 s: $restored"
      end_process "$browser_pid"
    done
    ;;
  *) fail "unknown part: $part" ;;
esac
echo "page time ($part): ok"
