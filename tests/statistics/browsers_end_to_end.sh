#!/usr/bin/env bash
# The whole program with a real browser on a real X server: Debian's Chromium shows two
# pages of a local web server, an inline-data page and the blank page, each typed into the
# address bar; bringing
# it to the front, going from page to page and then activating another window leaves one
# row in stats_url per page with a domain (the blank page has none), with the browser,
# domain, whole address and category, and the site icon is asked of the configured local
# favicon host. Chromium is read over the accessibility bus of a private session bus, on
# one connection that goes once the browser has left the front.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)

browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  echo "chromium is not installed (scripts/install-deps.sh --tests installs it)"
  exit 1
fi

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
fail_details() {
  echo "--- program output"; cat "$work/out.log" 2>/dev/null || true
  echo "--- favicon requests"; cat "$work/favicon.log" 2>/dev/null || true
}
source "$here/recording-session.sh"
switches false true

# The pages, and the favicon service on HTTPS.
local_site one two
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" 2>/dev/null
python3 "$here/favicon_server.py" "$work/favicon.port" "$work/cert.pem" "$work/key.pem" "$work/favicon.log" &
tray_pids+=($!)
wait_for '[ -s "$work/favicon.port" ]' 10 "the favicon server did not start"
export ORVELIN_FAVICON_HOST=127.0.0.1:$(cat "$work/favicon.port")
# Qt trusts only the system's certificate folder: as root the program sees, in a mount
# namespace of its own, a folder holding just the test certificate. Otherwise the service
# is untrusted and only the connection to the configured host can be checked.
mkdir -p "$work/certs"
cp "$work/cert.pem" "$work/certs/" && openssl rehash "$work/certs" >/dev/null 2>&1
trusted=false
launcher=()
if unshare --mount -- sh -c "mount --bind '$work/certs' /etc/ssl/certs" 2>/dev/null; then
  trusted=true
  launcher=(unshare --mount -- sh -c 'mount --bind "$0" /etc/ssl/certs && exec "$@"' "$work/certs")
fi

start_session_bus

"${launcher[@]}" "$program" >"$work/out.log" 2>&1 &
program_pid=$!
tray_pids+=($program_pid)
wait_for_table stats_url 20

xterm -geometry 40x10+700+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)

# Accessibility on when the browser starts: Chromium does not pick up a late switch-on.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
GNOME_ACCESSIBILITY=1 "$browser" "${sandbox[@]}" --user-data-dir="$work/profile" --no-first-run \
  --no-default-browser-check --disable-gpu --password-store=basic --window-size=900,700 --window-position=0,0 \
  "http://localhost:$port/one.html" >"$work/chromium.log" 2>&1 &
chromium_pid=$!
tray_pids+=($chromium_pid)
# Chromium can end by itself while its address bar is typed into; that is said as such, not
# as a missing row.
alive() {
  kill -0 "$chromium_pid" 2>/dev/null && return 0
  local status=0
  wait "$chromium_pid" 2>/dev/null || status=$?
  fail "chromium ended by itself (exit status $status) while its address bar was typed into"
}
# Chromium maps and drops windows of its own while it starts, and a window going away in
# the middle of a search ends that search empty: ask again until one stays.
window=""
for _ in $(seq 1 150); do
  window=$(xdotool search --onlyvisible --class chromium 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && break
  window=""
  sleep 0.2
done
[ -n "$window" ] || fail "no chromium window"

focus "$term"
focus "$window"
# Polling every 2 s: the page is current once a check has read it; give it a few checks.
wait_for 'grep -q "GET /one.html" "$work/http.log"' 10 "chromium did not load page one"
sleep 5
go() {  # go ADDRESS: typed into the address bar
  alive
  xdotool key --window "$window" ctrl+l
  xdotool type --delay 20 "$1"
  xdotool key Return
}
go "http://localhost:$port/two.html"
wait_for 'alive && grep -q "GET /two.html" "$work/http.log"' 10 "chromium did not load page two"
wait_for 'alive && [ "$(rows stats_url)" -ge 1 ]' 15 "no row after going to page two"
sleep 3
go "data:text/html,hello"
wait_for 'alive && [ "$(rows stats_url)" -ge 2 ]' 15 "no row after going to the inline-data page"
sleep 3
# The blank page ends the inline page's span although it is itself never recorded.
go "about:blank"
wait_for 'alive && [ "$(rows stats_url)" -ge 3 ]' 15 "no row after going to the blank page"
sleep 3
connections=$(a11y_connections "$program_pid")
[ "$connections" -eq 1 ] || fail "not one accessibility-bus connection for the checks: $connections"
focus "$term"
sleep 3
alive

rows=$(sql "SELECT browser || ' ' || domain || ' ' || url || ' ' || category FROM stats_url ORDER BY id")
echo "$rows"
expected="chromium localhost http://localhost:$port/one.html PROD
chromium localhost http://localhost:$port/two.html PROD
chromium /html,hello data:text/html,hello SITE"
[ "$rows" = "$expected" ] || fail "rows differ from: $expected"
sql "SELECT count(*) FROM stats_url WHERE time_use <= 0 OR time_non_use <> 0 OR length(create_time) <> 19" \
  | grep -qx 0 || fail "rows with a wrong time"

icon=$(icon_file localhost)
if $trusted; then
  wait_for 'grep -qx "GET $ORVELIN_FAVICON_HOST /s2/favicons?domain=localhost&sz=64" "$work/favicon.log" 2>/dev/null' 10 \
    "no favicon request at the configured host"
  wait_for '[ -s "$icon" ]' 10 "no icon file for localhost"
  [ "$(grep -c "^GET .*domain=localhost&" "$work/favicon.log")" -eq 1 ] || fail "the icon was asked more than once"
else
  wait_for 'grep -q "^handshake failed" "$work/favicon.log" 2>/dev/null' 10 "no connection to the configured favicon host"
  [ ! -e "$icon" ] || fail "an icon file from an untrusted service"
  echo "(not root: the favicon service was untrusted; checked the connection to it only)"
fi

# No page span goes on while another program is in front.
sleep 3
[ "$(rows stats_url)" -eq 3 ] || fail "rows written while xterm was in front"
grep -q "Browser chromium error" "$work/out.log" && echo "(monitor errors printed, as expected while chromium started or lost the front)"
# The checks' connection goes 10 s after the last check.
wait_for '[ "$(a11y_connections "$program_pid")" -eq 0 ]' 20 "the accessibility-bus connection stayed after the checks"
echo "browsers end to end: ok"
