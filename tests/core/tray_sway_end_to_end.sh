#!/usr/bin/env bash
# The status item in Sway, driven as a user does: Sway in a window of a private X server
# (its pointer and keys), the program on Sway's XWayland, the item in the tray of the bar
# (BAR: swaybar or waybar) at the top or bottom (POSITION). The item stands out from the
# bar; a real click opens the popover beside the bar, inside the area the bar leaves free,
# and it stays open; a second click closes it and the keys go back to the window that had
# them. (A click on the empty desktop reaches no X client there: it does not close it.)
#   tray_sway_end_to_end.sh PROGRAM BAR POSITION
set -euo pipefail
app=$1
bar=$2
position=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM SWAYSOCK
# Room for the window manager's frame around Sway's 1280x800 window.
export HEADLESS_TRAY=none HEADLESS_SCREEN=1400x900x24
source "$root/scripts/tray-session.sh"
source "$root/tests/statistics/wayland-session.sh"
source "$root/scripts/lib/panel-session.sh"
shots=${TRAY_SHOTS:-}
fail_details() {
  echo "--- program output"; cat "$work/out.log" "$work/err.log" 2>/dev/null | tail -20
  echo "--- sway"; grep -v DEBUG "$work/sway.log" | tail -20
}

start_sway_desktop "$bar" "$position"
# The program's windows on XWayland.
on_xwayland() { DISPLAY=$APP_DISPLAY "$@"; }
popover() {  # sets popup and its geometry; false when the popover is not mapped
  local w
  for w in $(on_xwayland xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null || true); do
    X=0; Y=0; WIDTH=0; HEIGHT=0
    eval "$(on_xwayland xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)"
    [ "$WIDTH" -eq 270 ] && [ "$HEIGHT" -eq 370 ] && { popup=$w; return 0; }
  done
  return 1
}
# click X Y: a real click at that point of Sway's output, held as long as a hand holds it.
click() {
  xdotool mousemove $((desktop_x + $1)) $((desktop_y + $2))
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
shot() { [ -z "$shots" ] || import -window root -crop "1280x800+$desktop_x+$desktop_y" +repage "$shots/$1.png"; }

# The area the bar leaves free: the workspace's rectangle, once the bar is there.
free_area() {
  read -r free_x free_y free_w free_h < <(swaymsg -t get_workspaces -r | python3 -c '
import json, sys
w = [w for w in json.load(sys.stdin) if w["focused"]][0]["rect"]
print(w["x"], w["y"], w["width"], w["height"])')
  [ "$free_h" -lt 800 ]
}
wait_for free_area 30 "the $bar takes no room from the output"

# A terminal that had the keys before the popover opened: what is typed lands in a file.
: >"$work/typed"
chmod 666 "$work/typed"
swaymsg exec "foot -a typing sh -c 'cat >$work/typed'" >/dev/null
wait_for 'sway_has typing' 20 "the terminal did not appear"
swaymsg '[app_id="typing"] floating enable, resize set 400 200, move position 800 300, focus' >/dev/null

DISPLAY=$APP_DISPLAY "$app" >"$work/out.log" 2>"$work/err.log" &
app_pid=$!
wait_for '[ "$(our_items)" -ge 1 ]' 30 \
  "the $bar's tray has no item of the program"

# The item: the rightmost pixels of the bar that stand out from its background by 3:1 on
# swaybar's black; waybar draws the themed icon untinted in its own grey, which comes to
# 3:1 on waybar's dark grey only in the icon's middle: 2:1 there.
ratio=3
[ "$bar" = waybar ] && ratio=2
[ "$position" = top ] && band_y=0 || band_y=$((free_y + free_h))
band_h=$((800 - free_h))
item=""
for _ in $(seq 1 50); do
  import -window root -crop "1280x${band_h}+$desktop_x+$((desktop_y + band_y))" +repage "$work/bar.png"
  convert "$work/bar.png" -depth 8 rgb:"$work/bar.rgb"
  item=$(python3 - "$work/bar.rgb" 1280 "$band_h" "$ratio" <<'PY'
import sys
data, w, h, ratio = open(sys.argv[1], "rb").read(), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
def px(x, y): i = (y * w + x) * 3; return tuple(data[i:i + 3])
def lum(p):
    c = [v / 255 for v in p]
    c = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
bg = lum(px(w - 1, h // 2))
hits = [(x, y) for x in range(w - 1, w // 2, -1) for y in range(h)
        if (max(lum(px(x, y)), bg) + 0.05) / (min(lum(px(x, y)), bg) + 0.05) >= ratio]
if len(hits) >= 20:
    right = max(x for x, _ in hits)
    near = [(x, y) for x, y in hits if x > right - 24]
    print(sum(x for x, _ in near) // len(near), sum(y for _, y in near) // len(near))
PY
)
  [ -n "$item" ] && break
  sleep 0.2
done
[ -n "$item" ] || fail "no item stands out from the $bar by $ratio:1"
read -r item_x item_y <<<"$item"
item_y=$((item_y + band_y))
log "item at $item_x,$item_y; free area ${free_x},${free_y} ${free_w}x${free_h}"
shot "sway-$bar-$position-closed"

# open: a click on the item shows the popover, which is still there a second later.
open() {
  local attempt
  for attempt in 1 2; do
    click "$item_x" "$item_y"
    for _ in $(seq 1 30); do popover && break; sleep 0.1; done
    popover && break
    sleep 1.2
  done
  popover || fail "$1: a click on the item showed no popover"
  sleep 1
  popover || fail "$1: the popover was shown and closed again at once"
  [ "$X" -ge "$free_x" ] && [ "$Y" -ge "$free_y" ] && [ $((X + WIDTH)) -le $((free_x + free_w)) ] && [ $((Y + HEIGHT)) -le $((free_y + free_h)) ] \
    || fail "$1: the popover at $X,$Y ${WIDTH}x$HEIGHT is not inside the free area ${free_x},${free_y} ${free_w}x${free_h}"
  # Beside the bar: its edge at the bar's, near the item.
  if [ "$position" = top ]; then [ "$Y" -le $((free_y + 8)) ]; else [ $((Y + HEIGHT)) -ge $((free_y + free_h - 8)) ]; fi \
    || fail "$1: the popover at $X,$Y is not beside the $position bar"
  [ $((X + WIDTH)) -ge $((item_x - 40)) ] || fail "$1: the popover at $X is far from the item at $item_x"
}
closes() {
  for _ in $(seq 1 30); do popover || return 0; sleep 0.1; done
  fail "$1"
}

open "the first click"
shot "sway-$bar-$position-open"
click "$item_x" "$item_y"
closes "the second click on the item left the popover open"
# The keys are the terminal's again.
xdotool type --delay 50 "typed after the popover"
xdotool key Return
wait_for 'grep -q "typed after the popover" "$work/typed"' 10 "what was typed after the popover closed did not reach the terminal"

sleep 1.2
open "a click after the close"
click "$item_x" "$item_y"
closes "the second click on the reopened popover left it open"
echo "tray on sway with $bar at the $position: all checks passed"
