#!/usr/bin/env bash
# The program installed under a scratch prefix, run from there with no folder named to it:
# it copies its settings from the installed resources, draws its status item from their
# artwork, and records a page of Debian's Chromium through the installed page script.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v chromium >/dev/null || { echo "chromium is not installed (scripts/install-deps.sh --tests installs it)"; exit 1; }

unset ORVELIN_RESOURCES APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/browser-session.sh"
export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
# Site icons are not looked at here: a host that refuses at once.
export ORVELIN_FAVICON_HOST=127.0.0.1:1
mkdir -p "$HOME" "$ORVELIN_GROUP_CONTAINER"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the install failed"; }
app=$prefix/bin/ORVELIN_Rurovod_Menu
[ -x "$app" ] || fail "no program under the prefix"
# The GNOME Shell extension, where the shell looks for extensions of the prefix.
extension=$prefix/share/gnome-shell/extensions/rurovod-front-application@orvelin.com
[ -f "$extension/metadata.json" ] && [ -f "$extension/extension.js" ] || fail "no GNOME Shell extension under the prefix"

cat >"$ORVELIN_GROUP_CONTAINER/config_share.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>isEnabledAppsStatistics</key><false/><key>isEnabledUrlStatistics</key><true/></dict></plist>
PLIST
start_session_bus
start_app
[ -f "$work/data/ORVELIN/config.plist" ] || fail "config.plist not copied from the installed resources"
# Drawn from the artwork: more than the tray's one background colour.
import -display "$DISPLAY" -window "$icon" "$work/icon.png"
colours=$(convert "$work/icon.png" -format %k info:)
[ "$colours" -gt 1 ] || fail "the status item is blank ($colours colour)"

db=$ORVELIN_GROUP_CONTAINER/Statistics/Base/stats.db
url_rows() { sqlite3 -cmd ".timeout 3000" "$db" "SELECT count(*) FROM stats_url" 2>/dev/null || echo 0; }
xterm -geometry 40x10+700+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
page_server one
start_browser chromium "http://localhost:$port/one.html"
wait_for 'grep -q "GET /one.html" "$work/http.log"' 30 "chromium did not load page one"
# Checked every 2 s: the page's span is open once a check has read it; then another
# program in front closes it into a row. Until one is written, in turns.
for _ in $(seq 1 10); do
  focus "$window"; sleep 3
  focus "$term"; sleep 1
  [ "$(url_rows)" -ge 1 ] && break
done
[ "$(url_rows)" -ge 1 ] || fail "no page recorded: the installed page script was not found"
sqlite3 "$db" "SELECT url FROM stats_url" | grep -qx "http://localhost:$port/one.html" \
  || fail "the recorded page is not page one: $(sqlite3 "$db" 'SELECT url FROM stats_url')"
echo "install: ok"
