#!/usr/bin/env bash
# The cards under a real X server: xdotool moves and clicks, the windows read back from
# the server. A tap opens the CPU card's details beside the card; a second tap closes
# them for good (the open popup holds the pointer, so the press reaches it first); a
# click outside both popovers closes both.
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
fail() { echo "FAIL: $*"; exit 1; }

"$app" >"$work/out.log" 2>"$work/err.log" &
app_pid=$!

windows_of_size() {  # windows_of_size W H: how many such windows are mapped
  local n=0
  for w in $(xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && n=$((n + 1))
  done
  echo $n
}
wait_count() {  # wait_count W H N WHAT
  for _ in $(seq 1 30); do [ "$(windows_of_size "$1" "$2")" -eq "$3" ] && return 0; sleep 0.1; done
  fail "$4: expected $3 window(s) of $1x$2, saw $(windows_of_size "$1" "$2")"
}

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
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_count 270 370 1 "the popover opens"
for w in $(xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" -eq 270 ] && { px=$X; py=$Y; }
done

# The CPU card: the first card under the title and the model line.
card_x=$((px + 135)); card_y=$((py + 70))
details_w=310; details_h=340  # the CPU details panel and the arrow
xdotool mousemove "$card_x" "$card_y"; sleep 0.3
xdotool click 1
wait_count $details_w $details_h 1 "a tap opens the details"
for w in $(xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  if [ "$WIDTH" -eq $details_w ]; then
    [ $((X + WIDTH)) -eq $((px + 10)) ] || fail "the arrow's tip is not at the card's leading edge ($X + $WIDTH vs $px + 10)"
  fi
done

xdotool click 1; sleep 0.6
[ "$(windows_of_size $details_w $details_h)" -eq 0 ] || fail "a second tap left the details open (or opened them again)"
[ "$(windows_of_size 270 370)" -eq 1 ] || fail "a second tap closed the popover"

xdotool click 1
wait_count $details_w $details_h 1 "a third tap opens the details again"
xdotool mousemove 20 20 click 1
wait_count $details_w $details_h 0 "a click outside closes the details"
wait_count 270 370 0 "a click outside both closes the popover"
grep -c "main init" "$work/out.log" | grep -qx 1 || fail "expected one root view model"
echo "cards: all checks passed"
