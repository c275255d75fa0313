#!/usr/bin/env bash
# The cards under a real X server: xdotool moves, clicks and turns the wheel, the windows
# and the cards' fill are read back from the server. A tap opens the CPU card's details
# beside the card; while they are open the card under the pointer lights; one click on
# another card closes them and opens that card's; a tap on the card whose details are
# open closes them for good (the open popup holds the pointer, so the press reaches it
# first); the wheel moves the light with the cards under a still pointer; a click outside
# both popovers closes both.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"

# brightness X Y: the sum of red, green and blue of the screen's pixel there.
brightness() {
  import -window root -crop "1x1+$1+$2" +repage txt:- |
    sed -n 's/^0,0: (\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d", $1 + $2 + $3 }'
}
# fill_of Y: the fill of the card at popup row Y, at the middle of its padding (white at
# 0.4 at rest and 0.7 lit differ by about 16 here).
fill_of() { brightness $((px + 13)) $((py + $1)); }

start_app
click_icon
wait_popup 1 "the popover opens"
find_popup
px=$pop_x; py=$pop_y
find_cards

cpu_x=$((px + 135)); cpu_y=$((py + card_y[0]))
ram_y=$((py + card_y[1]))
cpu_details="310 340"; ram_details="310 360"  # the panels and the arrow
xdotool mousemove "$cpu_x" "$cpu_y"; sleep 0.3
xdotool click 1
wait_count $cpu_details 1 "a tap opens the details"
for w in $(windows); do
  geometry "$w"
  if [ "$WIDTH" -eq 310 ] && [ "$HEIGHT" -eq 340 ]; then
    [ $((X + WIDTH)) -eq $((px + 10)) ] || fail "the arrow's tip is not at the card's leading edge ($X + $WIDTH vs $px + 10)"
  fi
done

xdotool click 1; sleep 0.6
[ "$(windows_of_size $cpu_details)" -eq 0 ] || fail "a second tap left the details open (or opened them again)"
[ "$(windows_of_size 270 370)" -eq 1 ] || fail "a second tap closed the popover"

# While the CPU details hold the pointer, the memory card still lights under it.
xdotool click 1
wait_count $cpu_details 1 "a third tap opens the details again"
sleep 1.5
rest=$(fill_of "${card_y[1]}")
xdotool mousemove "$cpu_x" "$ram_y"; sleep 1.5
lit=$(fill_of "${card_y[1]}")
[ "$lit" -gt $((rest + 8)) ] || fail "with the CPU details open the memory card did not light ($rest -> $lit)"

# One click on the memory card: its details instead of the CPU's.
xdotool click 1
wait_count $ram_details 1 "one click on the memory card opens its details"
[ "$(windows_of_size $cpu_details)" -eq 0 ] || fail "the CPU details stayed open beside the memory card's"
xdotool click 1; sleep 0.6
[ "$(windows_of_size $ram_details)" -eq 0 ] || fail "a tap on the memory card left its details open (or opened them again)"

# The wheel under a still pointer just inside the memory card's lower edge: the list
# scrolls by a few pixels, the card leaves the pointer and goes to rest.
xdotool mousemove "$cpu_x" $((py + card_bottom[1] - 1)); sleep 1.5
before=$(fill_of "${card_y[1]}")
[ "$before" -gt $((rest + 8)) ] || fail "the memory card did not light under the pointer ($rest -> $before)"
xdotool click 5; sleep 1.5
moved_top=${card_top[1]}
find_cards
[ "${card_top[1]}" -lt "$moved_top" ] || fail "the wheel did not scroll the card list"
after=$(fill_of "${card_y[1]}")
[ "$after" -lt $((before - 8)) ] || fail "after the wheel the memory card stayed lit ($before -> $after)"
xdotool click 4; sleep 0.3

xdotool mousemove "$cpu_x" "$cpu_y" click 1
wait_count $cpu_details 1 "a tap opens the details once more"
xdotool mousemove 20 20 click 1
wait_count $cpu_details 0 "a click outside closes the details"
wait_count 270 370 0 "a click outside both closes the popover"
grep -c "main init" "$work/out.log" | grep -qx 1 || fail "expected one root view model"
echo "cards: all checks passed"
