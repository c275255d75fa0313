#!/usr/bin/env bash
# Firefox as a native Wayland client under a headless GNOME Shell with the program's
# extension: focusing it starts its monitor, whose window check finds it among the shown
# windows the extension lists; focusing another program ends the page's span, a row of
# stats_url with the browser, domain, address and category.
set -euo pipefail
program=$1
resources=$2
window_program=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v gnome-shell >/dev/null || { echo "gnome-shell is not installed (scripts/install-deps.sh --tests installs it)"; exit 1; }
browser=$(command -v firefox-esr || true)
[ -n "$browser" ] || { echo "firefox-esr is not installed (scripts/install-deps.sh installs it)"; exit 1; }

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/gnome-session.sh"
source "$(dirname "$0")/recording-session.sh"
source "$(dirname "$0")/gnome-recording.sh"
# Site icons are not looked at here: a host that refuses at once.
export ORVELIN_FAVICON_HOST=127.0.0.1:1
switches true true
local_site one
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- gnome-shell"; grep -v "^dbus-daemon" "$work/gnome-shell.log" | tail -20
  echo "--- application rows"; sql "SELECT * FROM stats_application" 2>/dev/null || true
  echo "--- firefox"; tail -20 "$work/firefox.log"
}

gnome_with_extension
start_recording_program plain
wait_for_table stats_url 20

QT_QPA_PLATFORM=wayland "$window_program" kitty >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'gnome_has kitty' 20 "GNOME Shell shows no window of kitty"
mkdir -p "$work/profile"
cat >"$work/profile/user.js" <<PREFS
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
PREFS
# Firefox will not run as root with the X authority file of another user (the shell's):
# a native Wayland client needs neither.
env -u DISPLAY -u XAUTHORITY MOZ_ENABLE_WAYLAND=1 GNOME_ACCESSIBILITY=1 "$browser" --profile "$work/profile" --no-remote \
  "http://localhost:$port/one.html" >"$work/firefox.log" 2>&1 &
tray_pids+=($!)
wait_for 'gnome_has firefox-esr' 60 "no window of firefox-esr"
wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "firefox did not load page one"
gnome_focus kitty; sleep 0.5
gnome_focus firefox-esr
# Polling every 2 s: the page is current once a check has read it; give it a few checks.
sleep 7
gnome_focus kitty
wait_for '[ "$(rows stats_url)" -ge 1 ]' 10 "no row after focusing another program"

rows=$(sql "SELECT browser || ' ' || domain || ' ' || url || ' ' || category FROM stats_url ORDER BY id")
echo "$rows"
[ "$rows" = "firefox-esr localhost http://localhost:$port/one.html PROD" ] || fail "rows differ"
sql "SELECT count(*) FROM stats_url WHERE time_use <= 0 OR time_non_use <> 0 OR length(create_time) <> 19" \
  | grep -qx 0 || fail "rows with a wrong time"
echo "firefox on gnome shell: ok"
