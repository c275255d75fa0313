#!/usr/bin/env bash
# The status item for real: Xvfb with a window manager and a tray host, clicks sent
# with xdotool, the popup window read back from the X server. Also the first and second
# start-up and the shut-down write of the settings file.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"

start_app
[ -d "$work/data/ORVELIN/tmp" ] && [ -d "$work/group/Statistics/Icons" ] && [ -d "$work/group/Statistics/Base" ] \
  || fail "folders not created"
[ -f "$work/data/ORVELIN/config.plist" ] || fail "config.plist not copied"

click_icon; wait_popup 1 "first click opens"
click_icon; wait_popup 0 "second click closes"
sleep 1.2
click_icon; wait_popup 1 "third click opens"
xdotool mousemove 40 40 click 1; wait_popup 0 "click outside closes"
click_icon; sleep 0.5
[ "$(popup_count)" -eq 0 ] || fail "a click within the settling second showed the popup"
sleep 1.2
click_icon; wait_popup 1 "a click after the second opens"

stop_app
grep -q "Create" "$work/out.log" && fail "first start printed an error"

# Second start: a cached breakdown and a key of somebody else's; nothing is copied or
# printed, and quitting empties only the breakdown.
python3 - "$work/data/ORVELIN/config.plist" <<'PY'
import plistlib, sys
path = sys.argv[1]
with open(path, "rb") as f: d = plistlib.load(f)
d["diskUsage"] = b"\x01\x02\x03"; d["keep"] = "me"
with open(path, "wb") as f: plistlib.dump(d, f, fmt=plistlib.FMT_BINARY)
PY
start_app
sleep 0.5
stop_app
[ -s "$work/out.log" ] && fail "second start printed: $(cat "$work/out.log")"
python3 - "$work/data/ORVELIN/config.plist" <<'PY' || fail "shut-down did not leave empty diskUsage with other keys intact"
import plistlib, sys
with open(sys.argv[1], "rb") as f: d = plistlib.load(f)
assert d["diskUsage"] == b"", d
assert d["keep"] == "me", d
PY
echo "status item: all checks passed"
