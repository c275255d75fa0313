#!/usr/bin/env bash
# The popover and the keyboard under a real X server and window manager: another window
# activated while the popover is open closes the popover and gets what is typed; alt+Tab
# reaches the window manager while the popover is open, and the window it brings to the
# front gets the typing too.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"

# terminal NAME: an xterm that writes every typed line to $work/NAME.typed; sets term.
terminal() {
  : >"$work/$1.typed"
  xterm -class "Orv$1" -geometry 60x10+300+200 -e sh -c "stty -echo; cat >'$work/$1.typed'" >/dev/null 2>&1 &
  tray_pids+=($!)
  term=$(window_of_class "Orv$1" 10)
  # Mapped and managed: the window manager has framed it.
  wait_for "xdotool getwindowgeometry $term >/dev/null 2>&1 && xprop -root _NET_CLIENT_LIST | grep -qi $(printf '0x%x' "$term")" 10 "$1 not managed"
}
active_window() { xdotool getactivewindow 2>/dev/null || true; }
typed_in() { grep -qx "$2" "$work/$1.typed"; }

start_app
terminal first; first=$term
terminal second; second=$term

open_popup
xdotool windowactivate "$first" 2>/dev/null || true
wait_popup 0 "the popover stayed open while another window was activated"
xdotool type --delay 20 "typed after the activation"; xdotool key Return
wait_for 'typed_in first "typed after the activation"' 5 "the activated window did not get the typed text"

# alt+Tab with the popover open: the window manager switches, the popover closes.
sleep 1.2  # past the settling second after the close
open_popup
before=$(active_window)
xdotool key --delay 50 alt+Tab
wait_popup 0 "the popover stayed open over alt+Tab"
wait_for '[ "$(active_window)" != "$before" ]' 5 "alt+Tab did not reach the window manager"
now=$(active_window)
[ "$now" = "$first" ] && name=first || name=second
xdotool type --delay 20 "typed after alt tab"; xdotool key Return
wait_for "typed_in $name 'typed after alt tab'" 5 "the window alt+Tab brought to the front did not get the typed text"

# The popover still takes its own keys while it is the active window: Escape closes it.
sleep 1.2
open_popup
sleep 0.3
xdotool key Escape
wait_popup 0 "Escape did not close the popover"
echo "popover focus: all checks passed"
