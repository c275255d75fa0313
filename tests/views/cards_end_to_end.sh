#!/usr/bin/env bash
# The cards under a real X server: xdotool moves and clicks, the windows read back from
# the server. A tap opens the CPU card's details beside the card; a second tap closes
# them for good (the open popup holds the pointer, so the press reaches it first); a
# click outside both popovers closes both.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"

start_app
click_icon
wait_popup 1 "the popover opens"
find_popup
px=$pop_x; py=$pop_y

# The CPU card: the first card under the title and the model line.
card_x=$((px + 135)); card_y=$((py + 70))
details_w=310; details_h=340  # the CPU details panel and the arrow
xdotool mousemove "$card_x" "$card_y"; sleep 0.3
xdotool click 1
wait_count $details_w $details_h 1 "a tap opens the details"
for w in $(windows); do
  geometry "$w"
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
