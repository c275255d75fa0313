#!/usr/bin/env bash
# The program's own status-notifier item with a real host: lxqt-panel, which shows only
# status-notifier items, started 10 s after the program, shows the item; Activate(x, y)
# sent as a host sends it opens the popover at that point (under it, or above it on a
# bottom panel, inside the work area); a click on the item in the panel opens it there;
# the panel restarted gets the item again, and the watcher never lists two of them. The
# item has no tooltip, nor a title that the host would show in its place.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export HEADLESS_TRAY=none HEADLESS_SCREEN=1280x800x24
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/panel-session.sh"
start_session_bus

start_program
sleep 10
lxqt_panel
wait_for '[ "$(our_items)" -eq 1 ]' 15 "lxqt-panel started 10 s after the program shows no item of it"

# Activate at a point of the screen's middle: the popover hangs below it, centred on it.
activate 640 300
wait_for find_popup 5 "Activate(640, 300) opened no popover"
[ "$pop_x" -eq $((640 - 135)) ] && [ "$pop_y" -eq 301 ] \
  || fail "Activate(640, 300) put the popover at $pop_x,$pop_y, not under the point (505,301)"
# A person's pace: a call within 100 ms of the one before is dropped as part of a burst.
sleep 0.3
activate 640 300
wait_popup 0 "a second Activate did not close the popover"

# On the bottom panel (768..800): above the point, off the panel.
sleep 1.2
activate 1000 784
wait_for find_popup 5 "Activate(1000, 784) opened no popover"
[ "$pop_x" -eq $((1000 - 135)) ] && [ $((pop_y + 370)) -le 768 ] \
  || fail "Activate(1000, 784) put the popover at $pop_x,$pop_y (bottom $((pop_y + 370))), not above the panel at x 865"
sleep 0.3
activate 1000 784
wait_popup 0 "Activate did not close the popover"

# The host's own click: the item is the panel's only button, at its left end.
sleep 1.2
xdotool mousemove 16 784 click 1
wait_for find_popup 5 "a click on the item in lxqt-panel opened no popover"
[ $((pop_y + 370)) -le 768 ] && [ "$pop_x" -le 16 ] && [ $((pop_x + 270)) -ge 16 ] \
  || fail "the panel's click put the popover at $pop_x,$pop_y, not above the item"
xdotool mousemove 640 300 click 1
wait_popup 0 "a click outside did not close the popover"

# No tooltip: the item's own is empty, it has no title, and the pointer resting on it in
# the panel brings up none.
tooltip=$(gdbus call --session -d "org.kde.StatusNotifierItem-$app_pid-1" -o /StatusNotifierItem \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip)
[ "$tooltip" = "(<('', @a(iiay) [], '', '')>,)" ] || fail "the item's tooltip is not empty: $tooltip"
title=$(gdbus call --session -d "org.kde.StatusNotifierItem-$app_pid-1" -o /StatusNotifierItem \
  -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Title)
[ "$title" = "(<''>,)" ] || fail "the item has a title, which hosts show as its tooltip: $title"
xdotool mousemove 16 784; sleep 4
for w in $(xdotool search --onlyvisible --class lxqt-panel 2>/dev/null || true); do
  xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && fail "lxqt-panel shows a tooltip on the item"
done
xdotool mousemove 640 300

# The panel restarted: the item goes back to the new watcher, once.
end_process "$panel_pid"
sleep 3
lxqt_panel
wait_for '[ "$(our_items)" -eq 1 ]' 15 "the restarted panel did not get the item again"
sleep 2
[ "$(our_items)" -eq 1 ] || fail "the watcher lists $(our_items) items of the program"
echo "status notifier: all checks passed"
