#!/usr/bin/env bash
# The status item under a real GNOME Shell with its AppIndicator extension, the program on
# the shell's XWayland as in a user's GNOME session: the item shows in the top bar and
# stands out from it; a click on it opens the popover under the bar next to the item,
# inside the work area; a click on the item again closes it, and so does a click into
# another window, which then gets what is typed. The extension calls Activate for a single
# click only until an item has answered one, later for a double click only (both its
# GNOME 43 and 48 versions), so where a single click does nothing the check double-clicks
# as a user then would. ORVELIN_SHOTS, a folder, gets screenshots of the closed item and
# the open popover.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export HEADLESS_TRAY=none
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/panel-session.sh"
source "$root/scripts/lib/gnome-session.sh"

# Debian names the extension after Ubuntu; upstream after its author.
extension=""
for uuid in ubuntu-appindicators@ubuntu.com appindicatorsupport@rgcjonas.gmail.com; do
  [ -d "/usr/share/gnome-shell/extensions/$uuid" ] && extension=$uuid
done
[ -n "$extension" ] || fail "GNOME Shell's AppIndicator extension is not installed (scripts/install-deps.sh --tests)"
gnome_shell "$extension"
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland

fail_details() {
  echo "--- program output"; cat "$work/out.log" "$work/err.log"
  echo "--- GNOME Shell's log (its extension's lines)"; grep -i "appindicator\|ORVELIN\|JS ERROR" "$work/gnome-shell.log" | tail -n 30
}

# item_box: "x y width height" of the program's item in the top bar; nothing while the
# extension shows none.
item_box() {
  gnome_eval "const item = Object.entries(Main.panel.statusArea).find(([key, actor]) =>
      key.startsWith('appindicator-') && actor?._indicator?.id === 'ORVELIN_Rurovod_Menu')?.[1];
    if (!item || !item.visible || !item.is_mapped()) '';
    else [...item.get_transformed_position(), ...item.get_transformed_size()].map(Math.round).join(' ')"
}

# outstanding X Y W H: how many pixels of that part of the screen differ from its most
# common colour (the panel's, around a small item) by a contrast ratio of 3 or more.
outstanding() {
  gnome_screenshot "$work/screen.png"
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -depth 8 rgb:"$work/part.rgb"
  python3 - "$work/part.rgb" <<'PY'
import collections, sys
data = open(sys.argv[1], "rb").read()
pixels = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
def lum(p):
    c = [v / 255 for v in p]
    c = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
lb = lum(collections.Counter(pixels).most_common(1)[0][0])
print(sum((max(lum(p), lb) + 0.05) / (min(lum(p), lb) + 0.05) >= 3 for p in pixels))
PY
}

shot() { [ -n "${ORVELIN_SHOTS:-}" ] && mkdir -p "$ORVELIN_SHOTS" && gnome_screenshot "$ORVELIN_SHOTS/$1"; return 0; }

# A terminal that writes every typed line to $work/typed.
: >"$work/typed"
xterm -class OrvTyped -geometry 50x8+120+420 -e sh -c "stty -echo; cat >'$work/typed'" >/dev/null 2>&1 &
tray_pids+=($!)
term=$(window_of_class OrvTyped 15)
wait_for "xdotool getwindowgeometry $term >/dev/null 2>&1" 10 "the terminal did not map"
typed_in() { grep -qx "$1" "$work/typed"; }

start_program
wait_for '[ -n "$(item_box)" ]' 30 "GNOME Shell's top bar shows no item of the program"
read -r item_x item_y item_w item_h <<<"$(item_box)"
click_x=$((item_x + item_w / 2)); click_y=$((item_y + item_h / 2))
n=0
for _ in $(seq 1 20); do
  n=$(outstanding "$item_x" "$item_y" "$item_w" "$item_h")
  [ "$n" -ge 20 ] && break
  sleep 0.3
done
[ "$n" -ge 20 ] || fail "the item at $item_x,$item_y ($item_w x $item_h) is not drawn to stand out: $n pixels reach 3:1 against the top bar"
shot gnome-closed.png
read -r area_x area_y area_w area_h <<<"$(gnome_work_area)"

# click_item: a click on the item, a double click when one did not change whether the
# popover shows.
click_item() {
  local before=0 after
  find_popup && before=1
  gnome_click "$click_x" "$click_y"
  for _ in $(seq 1 10); do
    after=0; find_popup && after=1
    [ "$after" != "$before" ] && return 0
    sleep 0.1
  done
  sleep 0.5  # no double click out of the single one
  log "a single click on the item did nothing: a double click"
  gnome_double_click "$click_x" "$click_y"
}

# open_by_click WHAT: a click on the item opens the popover under the bar, next to it.
open_by_click() {
  click_item
  wait_for find_popup 5 "$1: a click on the item opened no popover"
  [ "$pop_y" -ge "$area_y" ] && [ "$pop_y" -le $((area_y + 8)) ] \
    && [ "$pop_x" -ge "$area_x" ] && [ $((pop_x + 270)) -le $((area_x + area_w)) ] \
    && [ $((pop_y + 370)) -le $((area_y + area_h)) ] \
    && [ "$pop_x" -le "$click_x" ] && [ $((pop_x + 270)) -ge "$click_x" ] \
    || fail "$1: the popover at $pop_x,$pop_y is not under the top bar next to the item at $click_x (work area $area_x $area_y $area_w $area_h)"
}

open_by_click "first click"
sleep 0.5
shot gnome-open.png
click_item
wait_popup 0 "a second click on the item did not close the popover"

# A click on the desktop is the shell's own: it moves no X focus and reaches no X client,
# so nothing tells the program of it. Typing after the popover closed goes to the window
# clicked.
sleep 0.5
gnome_click 250 480
sleep 0.3
gnome_type "typed after the popover closed"; gnome_key Return
wait_for 'typed_in "typed after the popover closed"' 5 "the terminal clicked after the popover closed did not get the typing"

sleep 1.2
open_by_click "second opening"
gnome_click 250 480
wait_popup 0 "a click into another window did not close the popover"
sleep 0.3
gnome_type "typed after closing into the window"; gnome_key Return
wait_for 'typed_in "typed after closing into the window"' 5 "the window whose click closed the popover did not get the typing"
echo "status item under GNOME Shell: all checks passed"
