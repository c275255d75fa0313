#!/usr/bin/env bash
# The whole program on a real X server with desktop entries whose icons name FIFOs, one
# by path and one through the icon theme of the data home (any program of the user can
# plant either): bringing those programs to the front neither stops the recording nor
# the painting, and SIGTERM still ends the program.
set -euo pipefail
program=$1
resources=$2
root=$(cd "$(dirname "$0")/../.." && pwd)

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
source "$root/scripts/tray-session.sh"
source "$(dirname "$0")/recording-session.sh"
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"; sleep 0.5; }

start_session_bus
applications=$XDG_DATA_HOME/applications
theme=$XDG_DATA_HOME/icons/hicolor
mkdir -p "$applications" "$theme/48x48/apps"
mkfifo "$applications/xterm-icon" "$theme/48x48/apps/planted-calc.png"
# The theme's folders as the system's hicolor lists them, in case the system has none.
printf '[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n' >"$theme/index.theme"
cat >"$applications/xterm.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Terminal
Exec=xterm
Icon=$applications/xterm-icon
ENTRY
cat >"$applications/xcalc.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Calculator
Exec=xcalc
Icon=planted-calc
ENTRY

switches true false
app=$program
start_app
wait_for_table stats_application 10

xterm -geometry 40x10+0+0 &
tray_pids+=($!)
xcalc -geometry +400+0 &
tray_pids+=($!)
term=$(window_of_class XTerm 20)
clock=$(window_of_class XCalc 20)

activate "$term"
activate "$clock"
activate "$term"
activate "$clock"
wait_for '[ "$(rows)" -ge 3 ]' 15 "no rows after switching between programs whose icons are FIFOs"
names=$(sql "SELECT DISTINCT name FROM stats_application ORDER BY 1" | tr '\n' ' ')
[ "$names" = "xcalc xterm " ] || fail "rows of other programs than the two: $names"

# Still painting: the status item opens its popover.
open_popup

kill -TERM "$app_pid"
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM did not end the program"
rc=0; wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "exit status $rc after SIGTERM"
echo "outside files end to end: ok"
