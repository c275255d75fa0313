#!/usr/bin/env bash
# The whole program with Debian's Chromium and Firefox ESR run the way other builds run
# them: a copy of Chromium named chrome (Google Chrome's executable, also Chromium's Snap)
# and of Firefox ESR named firefox (Mozilla's, Fedora's, Arch's and Ubuntu's), each beside
# the rest of its folder. Both are recognised, read through the real page checks, and their
# rows carry the executable's name. Then, with only Firefox on screen, it is minimised and
# restored (the same process comes back, which is no activation): its page is checked again.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for executable in /usr/lib/chromium/chromium /usr/lib/firefox-esr/firefox-esr; do
  [ -x "$executable" ] || { echo "$executable is missing (scripts/install-deps.sh --tests installs it)"; exit 1; }
done

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$here/recording-session.sh"
switches false true
local_site one two
start_session_bus

# build NAME FOLDER EXECUTABLE: FOLDER's files linked into a folder of its own, with
# EXECUTABLE as NAME (a hard link where allowed: the process's executable is then named NAME).
build() {
  local dir=$work/builds/$1 file
  mkdir -p "$dir"
  for file in "$2"/*; do [ "$(basename "$file")" = "$3" ] || ln -s "$file" "$dir/"; done
  ln "$2/$3" "$dir/$1" 2>/dev/null || cp "$2/$3" "$dir/$1"
  echo "$dir/$1"
}
# Debian's folders (/usr/bin/chromium is a wrapper script that starts the executable there).
chrome=$(build chrome /usr/lib/chromium chromium)
firefox=$(build firefox /usr/lib/firefox-esr firefox-esr)

"$program" >"$work/out.log" 2>&1 &
tray_pids+=($!)
wait_for_table stats_url 20
xterm -geometry 40x10+700+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"; }
page_rows() { sql "SELECT browser || ' ' || domain || ' ' || url FROM stats_url ORDER BY id"; }
fail_details() { echo "--- rows"; page_rows; echo "--- program output"; cat "$work/out.log"; }

start_browser chromium "http://localhost:$port/one.html" "$chrome"
chrome_window=$window
[ "$(basename "$(readlink "/proc/$browser_pid/exe")")" = chrome ] || fail "the copy does not run as chrome"
wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "chrome did not load page one"
activate "$term"
activate "$chrome_window"
sleep 5
activate "$term"
wait_for '[ "$(rows stats_url)" -ge 1 ]' 15 "no row for chrome's page"

start_browser firefox-esr "http://localhost:$port/two.html" "$firefox"
firefox_window=$window
[ "$(basename "$(readlink "/proc/$browser_pid/exe")")" = firefox ] || fail "the copy does not run as firefox"
wait_for 'grep -q "GET /two.html" "$work/http.log"' 30 "firefox did not load page two"
activate "$term"
activate "$firefox_window"
sleep 5
activate "$term"
wait_for '[ "$(rows stats_url)" -ge 2 ]' 15 "no row for firefox's page"

# Only Firefox on screen, then minimised: its check finds no window, and its span closes.
activate "$firefox_window"
sleep 4
xdotool windowminimize "$chrome_window" "$term" 2>/dev/null || { xdotool windowminimize "$chrome_window"; xdotool windowminimize "$term"; }
sleep 1
xdotool windowminimize --sync "$firefox_window" 2>/dev/null || xdotool windowminimize "$firefox_window"
wait_for '[ "$(rows stats_url)" -ge 3 ]' 15 "no row when firefox was minimised"
sleep 3
# Restored and typed into: the same process in front again.
activate "$firefox_window"
sleep 1
xdotool key shift  # through XTEST: an input the input monitor sees
sleep 6
activate "$term"
wait_for '[ "$(rows stats_url)" -ge 4 ]' 15 "no row for firefox's page after it was restored"

expected="chrome localhost http://localhost:$port/one.html
firefox localhost http://localhost:$port/two.html
firefox localhost http://localhost:$port/two.html
firefox localhost http://localhost:$port/two.html"
[ "$(page_rows)" = "$expected" ] || fail "rows differ from: $expected"
sql "SELECT count(*) FROM stats_url WHERE time_use <= 0" | grep -qx 0 || fail "rows without time"
echo "browser builds end to end: ok"
