#!/usr/bin/env bash
# Makes the popover's screenshots for real: a headless X session with a tray host, the
# program built in build/ (or $BUILD_DIR), clicks and pointer moves sent with xdotool.
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
# Writes popover.png (all five cards after the samplers' first ticks), hovered.png (the
# pointer on the CPU card), details.png (the CPU card's details open beside it),
# details-hover.png (the pointer then on the memory card, lit beside the open details),
# details-switch.png (one click on the memory card: its details instead of the CPU's),
# scrolled.png (the card list scrolled, its ends faded), scrolled-leave.png and
# scrolled-hover.png (scrolled by the wheel under a still pointer: the card that moved
# away at rest, the one that came under the pointer lit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$build/screenshots}
app=$build/ORVELIN_Rurovod_Menu
[ -x "$app" ] || { echo "build the program first (scripts/build.sh)"; exit 1; }
mkdir -p "$out"
source "$root/scripts/tray-session.sh"
export ORVELIN_RESOURCES=${ORVELIN_RESOURCES:-$build/resources}

start_app

# Let every sampler tick at least twice (the network speed needs two counter readings).
sleep 7
open_popup
px=$pop_x; py=$pop_y
# The samplers' stored samples fill the cards at once; one more tick for good measure.
sleep 3

shot() {  # shot NAME X Y W H: a region of the screen
  import -window root -crop "${4}x${5}+${2}+${3}" +repage "$out/$1.png"
}

# The pointer away from the cards (on the popover's title).
xdotool mousemove $((px + 200)) $((py + 20))
sleep 1.5
shot popover "$px" "$py" 270 370

# The first card (CPU) sits under the title and the model line.
card_x=$((px + 135)); card_y=$((py + 70))
xdotool mousemove "$card_x" "$card_y"
sleep 1.5
shot hovered "$px" "$py" 270 370

xdotool click 1
sleep 1.5
left=$((px - 330)); [ "$left" -lt 0 ] && left=0
top=$((py - 200)); [ "$top" -lt 0 ] && top=0
shots_with_details() {  # shots_with_details NAME: the popover with the details beside it
  shot "$1" "$left" "$top" $((px + 270 - left)) 600 2>/dev/null || shot "$1" "$left" "$top" $((px + 270 - left)) 370
}
shots_with_details details

# The memory card, the second one.
ram_y=$((py + 117))
xdotool mousemove "$card_x" "$ram_y"
sleep 1.5
shots_with_details details-hover
xdotool click 1
sleep 1.5
shots_with_details details-switch

# The card list scrolled a little: the cards fade out under its top and bottom edges.
# Escape closes the open details (or, with none open, the popover: open it again).
xdotool key Escape
sleep 0.5
find_popup || { sleep 1.2; open_popup; }
xdotool mousemove "$card_x" $((py + 200)) click 5
sleep 0.8
xdotool mousemove $((px + 200)) $((py + 20))
sleep 1.5
shot scrolled "$px" "$py" 270 370

# The wheel moves the cards under a still pointer (the list scrolls by a few pixels):
# first just inside the memory card's lower edge, then in the gap above the disk card.
# The list goes back to the top with the pointer in its margin, beside the cards.
for name_y in scrolled-leave:126 scrolled-hover:140; do
  xdotool mousemove $((px + 5)) $((py + 200)) click 4 click 4
  sleep 0.3
  xdotool mousemove "$card_x" $((py + ${name_y#*:}))
  sleep 1.5
  xdotool click 5
  sleep 1.5
  shot "${name_y%%:*}" "$px" "$py" 270 370
done

echo "screenshots in $out:"
ls -1 "$out"
