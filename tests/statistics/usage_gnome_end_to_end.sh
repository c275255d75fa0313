#!/usr/bin/env bash
# The whole program under a real GNOME Shell on Wayland (headless, with XWayland), the
# program's extension enabled in the shell's private home: native Wayland programs, then
# X programs through XWayland, activated in turn become rows of stats.db with their names,
# categories and seconds; a program in a private pid namespace with a Flatpak's
# /.flatpak-info is named by its id; 400 s without input (the program's clock) then a key
# ends a span with its non-use time; GNOME's screensaver lock and unlock split a span; the
# extension disabled is said in one line and records nothing, and enabled again records.
set -euo pipefail
program=$1
resources=$2
window_program=$3
x11_window=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v gnome-shell >/dev/null || { echo "gnome-shell is not installed (scripts/install-deps.sh --tests installs it)"; exit 1; }

unset APP_SANDBOX_CONTAINER_ID WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP QT_QPA_PLATFORM SWAYSOCK
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/gnome-session.sh"
source "$(dirname "$0")/recording-session.sh"
source "$(dirname "$0")/gnome-recording.sh"
mkdir -p "$work/bin"
switches true false
kitty_entry
cp "$window_program" "$work/bin/second_window"
fail_details() {
  echo "--- program output"; cat "$work/out.log"
  echo "--- rows"; sql "SELECT * FROM stats_application" 2>/dev/null || true
  echo "--- gnome-shell"; grep -v "^dbus-daemon" "$work/gnome-shell.log" | tail -20
}
missing_lines() { grep -c "is not enabled: application usage is not recorded" "$work/out.log" || true; }

gnome_with_extension
start_recording_program
wait_for_table stats_application 20

# A native Wayland window already in front when the program starts would own the first
# span; here the program starts first, and the first activation opens the first span.
QT_QPA_PLATFORM=wayland "$window_program" kitty >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'gnome_has kitty' 20 "GNOME Shell shows no window of kitty"
QT_QPA_PLATFORM=wayland "$work/bin/second_window" org.example.Second >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'gnome_has org.example.Second' 20 "GNOME Shell shows no window of org.example.Second"
gnome_focus kitty
sleep 0.5
gnome_focus org.example.Second
wait_for '[ "$(rows)" -ge 1 ]' 10 "no row after the first switch between two Wayland windows"

# seconds_between ACTIVATE A B SECONDS ROW: A to the front (unless the last call left it
# there), B SECONDS later; the span of A is ROW ("category name") and lasted the time
# between the two switches, within 1 s. A switch's moment is the middle of its call.
front=""
front_since=0
seconds_between() {
  local before start end use
  if [ "$front" = "$2" ]; then
    start=$front_since
  else
    start=$(date +%s.%N)
    "$1" "$2"
    start=$(python3 -c "print(($start + $(date +%s.%N)) / 2)")
  fi
  settle
  before=$(rows)
  sleep "$(python3 -c "print(max(0, $start + $4 - $(date +%s.%N)))")"
  end=$(date +%s.%N)
  "$1" "$3"
  end=$(python3 -c "print(($end + $(date +%s.%N)) / 2)")
  front=$3
  front_since=$end
  wait_for "[ \"\$(rows)\" -eq $((before + 1)) ]" 10 "no row after $3 came to the front"
  [ "$(last_row)" = "$5" ] || fail "the span of $2 is not $5: $(last_row)"
  use=$(sql "SELECT time_use FROM stats_application ORDER BY id DESC LIMIT 1")
  python3 -c "import sys; sys.exit(0 if abs($use - ($end - $start)) <= 1 else 1)" \
    || fail "the span of $2 lasted $use s, the switches were $(python3 -c "print($end - $start)") s apart"
}
seconds_between gnome_focus kitty org.example.Second 4 "DEV orvelin_wayland_window"
seconds_between gnome_focus org.example.Second kitty 3 "APP second_window"
log "native Wayland programs: ok"

# X programs through XWayland: the shell gives the process the X server knows.
# The X test programs quit when their standard input closes: a pipe kept open for them.
mkfifo "$work/stdin"
sleep infinity >"$work/stdin" &
tray_pids+=($!)
exec 7<"$work/stdin"
"$x11_window" xprog XProg <&7 >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'gnome_has XProg' 20 "GNOME Shell shows no window of the X program"
seconds_between gnome_focus XProg kitty 3 "APP orvelin_x11_window"
log "XWayland programs: ok"

# A Flatpak-like program: its own pid namespace and /.flatpak-info, its launcher and
# desktop entry exported as Flatpak does.
flatpak=$XDG_DATA_HOME/flatpak
mkdir -p "$flatpak/exports/share/applications" "$flatpak/exports/bin"
printf '[Desktop Entry]\nType=Application\nName=Notes\nExec=/usr/bin/flatpak run org.example.Notes\n' \
  >"$flatpak/exports/share/applications/org.example.Notes.desktop"
printf '[Application]\nname=org.example.Notes\nruntime=runtime/org.example.Platform/x86_64/1\n\n[Instance]\napp-path=%s\n' \
  "$flatpak/app/org.example.Notes/x86_64/stable/0a1b/files" >"$work/flatpak-info"
bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 --symlink usr/bin /bin \
  --proc /proc --dev /dev --ro-bind "$(dirname "$x11_window")" "$(dirname "$x11_window")" \
  --bind /tmp/.X11-unix /tmp/.X11-unix --ro-bind "$XAUTHORITY" "$XAUTHORITY" \
  --ro-bind "$work/flatpak-info" /.flatpak-info --unshare-pid --die-with-parent \
  "$x11_window" notes Notes <&7 >/dev/null 2>&1 &
tray_pids+=($!)
# The shell, another user here, may not read a root process's /.flatpak-info and then
# names the window by its class; the program reads it and names it by the id.
wait_for 'gnome_has Notes' 20 "GNOME Shell shows no window of the sandboxed program"
seconds_between gnome_focus Notes kitty 3 "APP org.example.Notes"
log "sandboxed program: ok"

# Idle: no input for 400 s of the program's clock, then a key of the shell's own seat;
# the span ends there with the idle time beyond the threshold as its non-use time.
idle_then gnome_key Shift_L
idle=$(sql "SELECT name, time_use >= 400, time_non_use > 100 AND time_non_use < time_use - 299 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$idle" = "orvelin_wayland_window|1|1" ] || fail "the idle span is wrong: $(sql "SELECT * FROM stats_application ORDER BY id DESC LIMIT 1")"
log "idle: ok"

# A lock: GNOME's screensaver interface says the screen is locked, which closes the open
# span, then unlocked; the locked seconds are in no span. The shell makes its lock screen
# (and that interface) only where GDM and systemd's seats are (a container has neither),
# so the signals come from the script's own connection, as the shell sends them.
screensaver() {
  dbus-send --session --type=signal /org/gnome/ScreenSaver org.gnome.ScreenSaver.ActiveChanged "boolean:$1"
}
before=$(rows)
screensaver true
wait_for "[ \"\$(rows)\" -eq $((before + 1)) ]" 10 "the lock did not close the span"
sleep 2
screensaver false
sleep 0.5
gnome_focus org.example.Second
wait_for "[ \"\$(rows)\" -eq $((before + 2)) ]" 10 "no span after the unlock"
after_unlock=$(sql "SELECT name, time_use < 1.9 FROM stats_application ORDER BY id DESC LIMIT 1")
[ "$after_unlock" = "orvelin_wayland_window|1" ] || fail "the span after the unlock holds the locked time: $after_unlock"
log "lock: ok"

# The extension disabled: one line says so; its open span ends there, and switches make
# no rows. Enabled again: the switches are rows again.
[ "$(missing_lines)" -eq 0 ] || fail "a missing extension was reported while it ran"
gnome_eval "Main.extensionManager.disableExtension('$front_uuid')" >/dev/null
wait_for '[ "$(missing_lines)" -eq 1 ]' 10 "no line saying the extension is not enabled"
grep "is not enabled" "$work/out.log" | grep -q "gnome-extensions enable $front_uuid" \
  || fail "the line does not say what to run: $(grep "is not enabled" "$work/out.log")"
settle
before=$(rows)
gnome_focus kitty; sleep 1
gnome_focus org.example.Second; sleep 1
gnome_focus kitty; sleep 1
[ "$(rows)" -eq "$before" ] || fail "rows were recorded without the extension: $(sql "SELECT * FROM stats_application WHERE id > (SELECT max(id) - 3 FROM stats_application)")"
kill -0 "$app_pid" || fail "the program ended without the extension"
[ "$(missing_lines)" -eq 1 ] || fail "the missing extension was reported $(missing_lines) times"
gnome_eval "Main.extensionManager.enableExtension('$front_uuid')" >/dev/null
sleep 1
seconds_between gnome_focus org.example.Second kitty 3 "APP second_window"
log "extension disabled and enabled: ok"

sql "SELECT * FROM stats_application"
echo "usage on gnome shell: ok ($(rows) rows)"
