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

# The pointer resting on the item brings up no tooltip.
xdotool mousemove "$icon_x" "$icon_y"; sleep 4
for w in $(windows); do
  xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && fail "a tooltip shows on the item"
done

click_icon; wait_popup 1 "first click opens"
click_icon; wait_popup 0 "second click closes"
sleep 1.2
click_icon; wait_popup 1 "third click opens"
# A click on the item within the settling second after a close shows nothing. Only a click
# that came within that second of the closing click can tell; a loaded machine may be
# slower than that, and then the round is repeated.
judged=false
for _round in 1 2 3 4 5; do
  start=$(date +%s%N)
  xdotool mousemove 40 40 click 1
  # The close, seen as fast as one X query allows: the status item's window alone is left.
  closed=false
  for _ in $(seq 1 100); do [ "$(windows | wc -l)" -le 1 ] && { closed=true; break; }; sleep 0.05; done
  $closed || fail "click outside closes"
  click_icon
  if [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 1000 ]; then
    sleep 0.5
    [ "$(popup_count)" -eq 0 ] || fail "a click within the settling second showed the popup"
    judged=true
  fi
  sleep 1.2
  [ "$(popup_count)" -eq 1 ] || { click_icon; wait_popup 1 "a click after the second opens"; }
  $judged && break
done
$judged || echo "(the settling second was not judged: no click came within it in 5 rounds)"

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
