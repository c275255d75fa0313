#!/usr/bin/env bash
# Placement inside the work area of the monitor the item is on: two monitors side by side
# (1280x800, then 1366x768, so the second does not reach the X screen's bottom) and
# xfce4-panel along the bottom of the second. The popover opened from the item there, and
# the details popover of every card, stay inside that monitor and above the panel; so does
# the disk details popover at scale 1.5, where it is taller than the work area and shrinks.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export HEADLESS_TRAY=none HEADLESS_SCREEN=2646x800x24
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/panel-session.sh"
source "$root/scripts/lib/details-session.sh"
# The X screen's output goes with the second monitor. xfce4-panel 4.18 places a panel by
# the output's name, 4.20 (Debian 13) by the monitor's.
xrandr --setmonitor first 1280/338x800/211+0+0 none >/dev/null
xrandr --setmonitor second 1366/361x768/203+1280+0 screen >/dev/null
start_session_bus
if dpkg --compare-versions "$(dpkg-query -W -f '${Version}' xfce4-panel)" lt 4.19; then xfce_panel screen; else xfce_panel second; fi

# The panel's top on the second monitor.
panel_top=""
for _ in $(seq 1 100); do
  for w in $(xdotool search --class xfce4-panel 2>/dev/null || true); do
    geometry "$w"
    [ "$X" -eq 1280 ] && [ "$WIDTH" -eq 1366 ] && [ "$Y" -gt 600 ] && { panel_top=$Y; break 2; }
  done
  sleep 0.1
done
[ -n "$panel_top" ] || fail "xfce4-panel did not come up on the second monitor"

# inside WHAT WINDOW: the window lies in the second monitor's work area.
inside() {
  geometry "$2"
  [ "$X" -ge 1280 ] && [ $((X + WIDTH)) -le 2646 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le "$panel_top" ] \
    || fail "$1 at ${X},${Y} ${WIDTH}x${HEIGHT} is not inside the second monitor's work area (x 1280..2646, y 0..$panel_top)"
}
# The host's click on the item, at the left end of the panel: the pointer goes there
# first, where a host that tells no position has the popover open.
click_item() {
  xdotool mousemove 1300 $((panel_top + 16))
  activate 1300 $((panel_top + 16))
}

start_program
wait_for '[ "$(our_items)" -eq 1 ]' 20 "xfce4-panel's watcher has no item of the program"
click_item
wait_for find_popup 5 "the popover did not open"
inside "the popover" "$popup"
find_cards
for card in 0 1 2 3 4; do
  open_details "$card"
  inside "the details popover of card $card" "$details"
  close_details
done
disk_card_y=${card_y[2]}
stop_app

# At scale 1.5 the disk details (520 pt, 780 px) are taller than the work area.
QT_SCALE_FACTOR=1.5 start_program
wait_for '[ "$(our_items)" -eq 1 ]' 20 "xfce4-panel's watcher has no item of the program at scale 1.5"
click_item
big_popup=""
for _ in $(seq 1 50); do
  for w in $(windows); do geometry "$w"; [ "$WIDTH" -eq 405 ] && [ "$HEIGHT" -eq 555 ] && { big_popup=$w; break 2; }; done
  sleep 0.1
done
[ -n "$big_popup" ] || fail "the popover did not open at scale 1.5"
inside "the popover at scale 1.5" "$big_popup"
geometry "$big_popup"
xdotool mousemove $((X + 300)) $((Y + disk_card_y * 3 / 2)) click 1
details=""
for _ in $(seq 1 50); do
  for w in $(windows); do geometry "$w"; [ "$w" != "$big_popup" ] && [ "$HEIGHT" -ge 400 ] && { details=$w; break 2; }; done
  sleep 0.1
done
[ -n "$details" ] || fail "the disk card opened no details popover at scale 1.5"
inside "the disk details popover at scale 1.5" "$details"
echo "work area: all checks passed"
