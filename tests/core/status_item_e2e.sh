#!/usr/bin/env bash
# The status item for real: Xvfb with a window manager and a tray host, clicks sent
# with xdotool, the popup window read back from the X server. Also the first and second
# start-up and the shut-down write of the settings file.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
unset DISPLAY
source "$root/scripts/headless-session.sh"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "${HEADLESS_PIDS[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export ORVELIN_DATA_BASE=$work/data ORVELIN_GROUP_CONTAINER=$work/group HOME=$work/home
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

start_app() {
  "$app" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  icon=""
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -lt 64 ] && [ "$HEIGHT" -lt 64 ]; then icon=$w; break 2; fi
    done
    sleep 0.1
  done
  [ -n "$icon" ] || fail "no status item in the tray"
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  icon_x=$((X + WIDTH / 2)); icon_y=$((Y + HEIGHT / 2))
}

popup_count() {
  local n=0
  for w in $(xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -eq 270 ] && [ "$HEIGHT" -eq 370 ] && n=$((n + 1))
  done
  echo $n
}

wait_popup() {  # wait_popup N: until N popups are mapped (or fail)
  for _ in $(seq 1 30); do [ "$(popup_count)" -eq "$1" ] && return 0; sleep 0.1; done
  fail "expected $1 popup(s), saw $(popup_count) ($2)"
}

click_icon() { xdotool mousemove "$icon_x" "$icon_y" click 1; }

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

kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""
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
kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""
[ -s "$work/out.log" ] && fail "second start printed: $(cat "$work/out.log")"
python3 - "$work/data/ORVELIN/config.plist" <<'PY' || fail "shut-down did not leave empty diskUsage with other keys intact"
import plistlib, sys
with open(sys.argv[1], "rb") as f: d = plistlib.load(f)
assert d["diskUsage"] == b"", d
assert d["keep"] == "me", d
PY
echo "status item: all checks passed"
