#!/usr/bin/env bash
# Makes the popover's screenshots for real: a headless X session with a tray host, the
# program built in build/ (or $BUILD_DIR), clicks and pointer moves sent with xdotool.
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
# Writes popover.png (all five cards after the samplers' first ticks), hovered.png (the
# pointer on the CPU card), details.png (the CPU card's details open beside it) and
# scrolled.png (the card list scrolled, its ends faded).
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
shot details "$left" "$top" $((px + 270 - left)) 600 2>/dev/null || shot details "$left" "$top" $((px + 270 - left)) 370

# The card list scrolled a little: the cards fade out under its top and bottom edges.
xdotool key Escape
sleep 0.5
xdotool mousemove "$card_x" $((py + 200)) click 5
sleep 0.8
xdotool mousemove $((px + 200)) $((py + 20))
sleep 1.5
shot scrolled "$px" "$py" 270 370

echo "screenshots in $out:"
ls -1 "$out"
