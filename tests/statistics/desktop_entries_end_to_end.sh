#!/usr/bin/env bash
# The whole program on a real X server with desktop entries as the Desktop Entry rules
# write them: a program installed under a folder with a space, named by a quoted Exec,
# and an entry in a subfolder of applications/ (as Wine and some vendors install them).
# Each program's rows carry the category its entry gives.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/recording-session.sh"
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"; sleep 0.5; }

start_session_bus
# Only the entries below: none of the system's.
export XDG_DATA_DIRS=$work/system
mkdir -p "$XDG_DATA_DIRS" "$work/My Apps/bin"
cp /usr/bin/xcalc "$work/My Apps/bin/xcalc"
applications=$XDG_DATA_HOME/applications
mkdir -p "$applications/vendor/tools"
# Both names are in the category list: an office program and a terminal.
cat >"$applications/libreoffice-calc.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Calculator
Exec="$work/My Apps/bin/xcalc" %U
ENTRY
cat >"$applications/vendor/tools/kitty.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Terminal
Exec=xterm -title "A terminal" %F
ENTRY

switches true false
app=$program
start_app
wait_for_table stats_application 10

"$work/My Apps/bin/xcalc" -geometry +400+0 &
tray_pids+=($!)
xterm -geometry 40x10+0+0 &
tray_pids+=($!)
calc=$(window_of_class XCalc 20)
term=$(window_of_class XTerm 20)

activate "$calc"
activate "$term"
activate "$calc"
activate "$term"
wait_for '[ "$(rows)" -ge 3 ]' 15 "no rows after switching between the two programs"
settle
found=$(sql "SELECT DISTINCT category || ' ' || name FROM stats_application WHERE name IN ('xcalc', 'xterm') ORDER BY 1" | tr '\n' ',')
[ "$found" = "DEV xterm,PROD xcalc," ] || fail "the rows do not carry their entries' categories: $found"
echo "desktop entries end to end: ok"
