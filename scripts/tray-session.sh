#!/usr/bin/env bash
# Sourced by the scripts that drive the running program under Xvfb (tray host, window
# manager): the scratch folder and redirected home, the clean-up on exit, the status item
# and the popup windows read back from the X server.
#
# Needs: root (the repository); app (the program) for start_app. Sets: work (a scratch
# folder, removed on exit unless KEEP_WORK is set), DISPLAY, ORVELIN_DATA_BASE,
# ORVELIN_GROUP_CONTAINER, HOME, TMPDIR, XDG_RUNTIME_DIR. Processes put into tray_pids are
# stopped on exit and files put into leftover_files removed once they are; a function
# named on_cleanup, if the script defines one, runs first.
work=$(mktemp -d)
# Before the X session: its window manager and tray host must not write to a real home,
# and what they and the browsers put into the temporary and runtime folders (Chromium's
# singleton folder, Qt's /tmp/runtime-$USER) goes with the scratch folder.
export ORVELIN_DATA_BASE=$work/data ORVELIN_GROUP_CONTAINER=$work/group HOME=$work/home
export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/xdg-runtime
mkdir -m 700 "$TMPDIR" "$XDG_RUNTIME_DIR"
unset DISPLAY
source "$root/scripts/headless-session.sh"
app_pid=""
tray_pids=()
leftover_files=()
DBUS_PID=""
# end_process PID: terminates a child and waits (5 s at most) until it is gone.
end_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# end_strays: ends what is still running of this run although no one stopped it, said by
# name: processes that detached themselves (a page reader, a browser's crash handler) are
# known by the scratch folder in their environment. Builtins only, so the search starts no
# process that it would find itself.
end_strays() {
  local environ pid entries
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}; pid=${pid%/environ}
    mapfile -d '' entries 2>/dev/null <"$environ" || continue
    [[ " ${entries[*]} " == *" TMPDIR=$TMPDIR "* ]] || continue
    echo "(left running, ended: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))" >&2
    end_process "$pid"
  done
}
tray_cleanup() {
  if declare -F on_cleanup >/dev/null; then on_cleanup || true; fi
  # The program writes its settings while it quits: it is gone before its folder goes.
  [ -n "$app_pid" ] && end_process "$app_pid"
  for pid in "${tray_pids[@]}"; do end_process "$pid"; done
  # The bus last: the accessibility bus and the readers it serves end with it.
  [ -n "$DBUS_PID" ] && end_process "$DBUS_PID"
  end_headless_session
  end_strays
  rm -f "${leftover_files[@]}"
  if [ -n "${KEEP_WORK:-}" ]; then echo "work: $work"; else rm -rf "$work"; fi
  return 0
}
trap tray_cleanup EXIT
# Interrupted or terminated: still through the clean-up above.
trap 'exit 1' INT TERM HUP

log() { echo "[$(date +%T)] $*"; }
# Scripts may add their own lines after the message by defining fail_details.
fail() {
  echo "FAIL: $*" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2 || true
  elif [ -s "$work/out.log" ]; then echo "--- program output" >&2; cat "$work/out.log" >&2; fi
  exit 1
}
wait_for() {  # wait_for CONDITION SECONDS WHAT: until the shell condition holds (or fail)
  for _ in $(seq 1 $(($2 * 10))); do eval "$1" && return 0; sleep 0.1; done
  fail "$3"
}

# A session bus of the script's own (the accessibility bus and the screen-lock signals).
# Not forked off: as the script's child it goes with the script also when that is killed.
start_session_bus() {
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" >/dev/null 2>&1 &
  DBUS_PID=$!
  wait_for '[ -s "$work/bus.address" ]' 30 "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
}

# a11y_connections PID: how many connections the process holds on the session's
# accessibility bus (0 when the session has none yet).
a11y_connections() {
  local address name n=0
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    2>/dev/null | tr -d ' ') || { echo 0; return 0; }
  for name in $(dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames 2>/dev/null | tr -s ' []' '\n' | grep '^:'); do
    [ "$(dbus-send --bus="$address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '{ print $2 }')" = "$1" ] \
      && n=$((n + 1))
  done
  echo "$n"
}

# own_processes PROGRAM: the processes running that executable (a full path) on the
# script's own session bus, one pid a line. Such processes may have left the script's
# process tree; those of other sessions are not ours.
# Builtins only: a process started per entry of /proc takes seconds on a busy machine.
own_processes() {
  local exe pid entries
  for exe in /proc/[0-9]*/exe; do
    [[ $exe -ef $1 ]] || continue
    pid=${exe#/proc/}; pid=${pid%/exe}
    mapfile -d '' entries 2>/dev/null <"/proc/$pid/environ" || continue
    [[ " ${entries[*]} " == *" DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS "* ]] && echo "$pid"
  done
  return 0
}

# focus WINDOW: activates the window and waits until the window manager has made it the
# active one, so what is typed next goes there (an activation can be lost on a loaded
# machine, and "--sync" then waits in vain or gives up).
focus() {
  for _ in $(seq 1 20); do
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowactivate "$1" >/dev/null 2>&1 || true
    for _ in $(seq 1 5); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  done
  fail "window $1 did not get the focus"
}

# The program's mapped windows.
windows() { xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null || true; }

# geometry WINDOW: sets X, Y, WIDTH, HEIGHT; all 0 when the window went away meanwhile
# (else the previous window's figures would stay and be counted again).
geometry() {
  X=0; Y=0; WIDTH=0; HEIGHT=0
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null || true)"
}

# window_of_class CLASS SECONDS: prints the first window of that class. Not "search
# --sync": a window that goes away while xdotool walks the tree ends it with BadWindow.
window_of_class() {
  local w
  for _ in $(seq 1 $(($2 * 10))); do
    w=$(xdotool search --class "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  fail "no window of class $1 within $2 s"
}

windows_of_size() {  # windows_of_size W H: how many such windows are mapped
  local n=0
  for w in $(windows); do
    geometry "$w"
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && n=$((n + 1))
  done
  echo $n
}
wait_count() {  # wait_count W H N WHAT: until N such windows are mapped (or fail)
  for _ in $(seq 1 50); do [ "$(windows_of_size "$1" "$2")" -eq "$3" ] && return 0; sleep 0.1; done
  fail "$4: expected $3 window(s) of $1x$2, saw $(windows_of_size "$1" "$2")"
}

# The main popup is 270 x 370.
popup_count() { windows_of_size 270 370; }
wait_popup() { wait_count 270 370 "$1" "$2"; }  # wait_popup N WHAT

# Starts the program and finds its status item, the small window in the tray: sets
# app_pid, icon, icon_x, icon_y (the item's centre).
start_app() {
  "$app" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  icon=""
  for _ in $(seq 1 150); do
    for w in $(windows); do
      geometry "$w"
      if [ "$WIDTH" -lt 64 ] && [ "$HEIGHT" -lt 64 ]; then icon=$w; break 2; fi
    done
    sleep 0.1
  done
  [ -n "$icon" ] || fail "no status item in the tray"
  geometry "$icon"
  icon_x=$((X + WIDTH / 2)); icon_y=$((Y + HEIGHT / 2))
}

# Quits the program the way the session does, and waits for it.
stop_app() {
  kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""
}

click_icon() { xdotool mousemove "$icon_x" "$icon_y" click 1; }

# The mapped main popup: sets popup (window id), pop_x, pop_y; false when none is mapped.
find_popup() {
  for w in $(windows); do
    geometry "$w"
    if [ "$WIDTH" -eq 270 ] && [ "$HEIGHT" -eq 370 ]; then pop_x=$X; pop_y=$Y; popup=$w; return 0; fi
  done
  return 1
}

# Opens the main popup, clicking again if a click fell within the settling second after a
# close: sets popup, pop_x, pop_y.
open_popup() {
  for _attempt in 1 2 3; do
    click_icon
    for _ in $(seq 1 30); do find_popup && return 0; sleep 0.1; done
    sleep 1.2
  done
  fail "the popover did not open"
}
