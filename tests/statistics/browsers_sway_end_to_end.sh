#!/usr/bin/env bash
# Firefox as a native Wayland client in a Sway session: focusing it starts its monitor,
# whose window check finds it in the compositor's toplevel list; focusing another program
# ends the page's span, a row of stats_url with the browser, domain, address and category.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

browser=$(command -v firefox-esr || true)
if [ -z "$browser" ]; then
  echo "firefox-esr is not installed (scripts/install-deps.sh installs it)"
  exit 1
fi

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/wayland-session.sh"
source "$(dirname "$0")/recording-session.sh"
# Site icons are not looked at here: a host that refuses at once.
export ORVELIN_FAVICON_HOST=127.0.0.1:1
switches false true
local_site one

start_session_bus
start_sway
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- sway"; tail -20 "$work/sway.log"
  echo "--- firefox"; tail -20 "$work/firefox.log"
}

"$program" >"$work/out.log" 2>&1 &
app_pid=$!
wait_for_table stats_url 20

foot >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'sway_has foot' 20 "no foot window"
# The seat needs a keyboard: without one no window gets the keyboard focus, and Firefox
# marks none of its windows active. A virtual keyboard that waits, pressing nothing.
wtype -s 170000 >/dev/null 2>&1 &
tray_pids+=($!)
# Accessibility on when the browser starts; a profile of its own with no first-run pages.
mkdir -p "$work/profile"
cat >"$work/profile/user.js" <<PREFS
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
PREFS
MOZ_ENABLE_WAYLAND=1 GNOME_ACCESSIBILITY=1 "$browser" --profile "$work/profile" --no-remote \
  "http://localhost:$port/one.html" >"$work/firefox.log" 2>&1 &
tray_pids+=($!)
wait_for 'sway_has firefox-esr' 60 "no native Wayland window of firefox-esr"
wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "firefox did not load page one"
sway_focus foot; sleep 0.5
sway_focus firefox-esr
# Polling every 2 s: the page is current once a check has read it; give it a few checks.
sleep 7
sway_focus foot
wait_for '[ "$(rows stats_url)" -ge 1 ]' 10 "no row after focusing another program"

rows=$(sql "SELECT browser || ' ' || domain || ' ' || url || ' ' || category FROM stats_url ORDER BY id")
echo "$rows"
[ "$rows" = "firefox-esr localhost http://localhost:$port/one.html PROD" ] || fail "rows differ"
sql "SELECT count(*) FROM stats_url WHERE time_use <= 0 OR time_non_use <> 0 OR length(create_time) <> 19" \
  | grep -qx 0 || fail "rows with a wrong time"
echo "firefox on sway: ok"
