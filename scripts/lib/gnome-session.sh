#!/usr/bin/env bash
# Sourced after scripts/tray-session.sh by the checks that run a real GNOME Shell: the
# shell headless on a virtual monitor with software rendering and XWayland, its own
# session bus and settings, the extensions asked for enabled. The shell's bus is the
# script's session bus: such a script does not call start_session_bus.
#
#   gnome_shell [UUID...]   starts the shell with those extensions enabled (installed ones,
#                           or folders put under $gnome_home/.local/share/gnome-shell/
#                           extensions before the call) and waits until its start-up is
#                           over and the overview is hidden. GNOME_SCREEN sets the monitor
#                           (default 1280x800). Sets DBUS_SESSION_BUS_ADDRESS (the
#                           shell's bus), DISPLAY and XAUTHORITY (its XWayland),
#                           WAYLAND_DISPLAY (a full path), gnome_pid, gnome_version (the
#                           major number).
#   gnome_eval JS           runs JS in the shell and prints its result; false when it threw.
#   gnome_screenshot FILE   a PNG of the whole screen as the shell draws it.
#   gnome_click X Y [BUTTON] moves the pointer there and clicks (button 1 by default).
#   gnome_move X Y          moves the pointer there.
#   gnome_type TEXT         types the text; gnome_key NAME presses one key ("Return").
#   gnome_work_area         "x y width height" of the primary monitor's work area.
#   gnome_shell_log         the shell's log file.
#   end_gnome_shell         ends the shell (tray-session.sh's clean-up does it too).
#
# As root the shell, its bus and what the bus starts run as "nobody" (the shell home
# $gnome_home and its runtime folder are that user's); the bus lets root in, so the
# script and the programs it starts stay root. Pointer and keys go through a virtual
# input device of the shell's own seat, so a click reaches the shell's panel as a
# user's would; the helpers turn on the shell's unsafe mode to be let do that.

gnome_pid=""
gnome_version=""
gnome_home=$work/gnome
gnome_helper_uuid=harness@orvelin.invalid

# gnome_as: the command prefix that runs a program as the shell's user, in the shell's
# environment. Used as "${gnome_as[@]}" PROGRAM & it execs the program, so $! is its pid.
gnome_as() {
  gnome_as=(env -i PATH=/usr/bin:/bin HOME="$gnome_home" XDG_RUNTIME_DIR="$work/gnome-runtime"
    XDG_CONFIG_HOME="$gnome_home/.config" XDG_DATA_HOME="$gnome_home/.local/share"
    XDG_CACHE_HOME="$gnome_home/.cache" TMPDIR="$TMPDIR" LANG=C.UTF-8
    DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" DBUS_SYSTEM_BUS_ADDRESS="${gnome_system_bus:-}")
  [ "$(id -u)" -eq 0 ] && gnome_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${gnome_as[@]}")
  return 0
}

# gnome_bus CONFIG ADDRESS-FILE: a bus daemon as the shell's user that root may join too.
gnome_bus() {
  cat >"$work/$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <listen>unix:dir=$work/gnome-runtime</listen>
  <policy context="mandatory"><allow user="root"/><allow user="nobody"/></policy>
</busconfig>
CONF
  chmod 644 "$work/$1"
  gnome_as
  "${gnome_as[@]}" dbus-daemon --config-file="$work/$1" --nofork --print-address=3 3>"$work/$2" >/dev/null 2>&1 &
}

gnome_shell() {
  local uuid list="" size=${GNOME_SCREEN:-1280x800} auth
  gnome_version=$(gnome-shell --version | grep -o '[0-9]*' | head -1)
  mkdir -p "$gnome_home/.local/share/gnome-shell/extensions/$gnome_helper_uuid" "$gnome_home/shots" "$work/gnome-runtime"
  chmod 700 "$work/gnome-runtime"
  # The shell's user reaches its folders, and the temporary folder the script shares.
  chmod 755 "$work"
  chmod 1777 "$TMPDIR"
  gnome_helper_extension "$gnome_home/.local/share/gnome-shell/extensions/$gnome_helper_uuid"
  [ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$gnome_home" "$work/gnome-runtime"

  # The session bus (dconf and the shell's services start on it), and a system bus of
  # its own: where logind's folders exist the shell asks the system bus for it, and a
  # container has none.
  gnome_bus gnome-system-bus.conf gnome-system-bus.address
  tray_pids+=($!)
  gnome_bus gnome-session-bus.conf gnome-session-bus.address
  DBUS_PID=$!
  wait_for '[ -s "$work/gnome-session-bus.address" ] && [ -s "$work/gnome-system-bus.address" ]' 30 "the shell's buses did not start"
  gnome_system_bus=$(head -n1 "$work/gnome-system-bus.address")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/gnome-session-bus.address")
  export DBUS_SESSION_BUS_ADDRESS

  for uuid in "$gnome_helper_uuid" "$@"; do list+="${list:+, }'$uuid'"; done
  gnome_as
  "${gnome_as[@]}" gsettings set org.gnome.shell enabled-extensions "[$list]"
  "${gnome_as[@]}" gsettings set org.gnome.shell disable-extension-version-validation true
  # No welcome tour over the desktop on a first start.
  "${gnome_as[@]}" gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'

  "${gnome_as[@]}" env LIBGL_ALWAYS_SOFTWARE=1 XDG_SESSION_TYPE=wayland \
    gnome-shell --headless --wayland --virtual-monitor "$size" >"$work/gnome-shell.log" 2>&1 &
  gnome_pid=$!
  tray_pids=("$gnome_pid" "${tray_pids[@]}")
  wait_for 'grep -q "Using public X11 display" "$work/gnome-shell.log" && [ -S "$work/gnome-runtime/wayland-0" ]' 60 \
    "GNOME Shell did not start (see $work/gnome-shell.log)"
  DISPLAY=$(grep -o 'Using public X11 display :[0-9]*' "$work/gnome-shell.log" | head -1 | grep -o ':[0-9]*')
  auth=$(ls "$work/gnome-runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -1)
  export DISPLAY XAUTHORITY=$auth WAYLAND_DISPLAY=$work/gnome-runtime/wayland-0
  wait_for '[ "$(gnome_eval "Main.layoutManager._startingUp")" = false ]' 60 \
    "GNOME Shell did not finish its start-up (see $work/gnome-shell.log)"
  gnome_eval 'Main.overview.hide()' >/dev/null || true
  wait_for '[ "$(gnome_eval "Main.overview.visible")" = false ]' 20 "GNOME Shell's overview did not close"
  # The banner that tells of the unsafe mode would lie over the top of the screen.
  gnome_eval 'Main.messageTray.getSources().forEach(source => source.destroy())' >/dev/null || true
  # The input devices, ahead of their first use: a device's first events can be lost
  # while the seat is still adding it.
  gnome_eval "$gnome_pointer; $gnome_keyboard; true" >/dev/null || fail "GNOME Shell made no input devices"
  sleep 0.5
}

# gnome_helper_extension FOLDER: an extension that turns the shell's unsafe mode on, which
# opens Eval and the screenshots to the script. Since GNOME 45 extensions are modules.
gnome_helper_extension() {
  cat >"$1/metadata.json" <<JSON
{ "uuid": "$gnome_helper_uuid", "name": "Test harness", "description": "Lets the checks drive the shell",
  "shell-version": ["$gnome_version"] }
JSON
  if [ "$gnome_version" -ge 45 ]; then
    cat >"$1/extension.js" <<'JS'
export default class Harness {
    enable() { global.context.unsafe_mode = true; }
    disable() {}
}
JS
  else
    cat >"$1/extension.js" <<'JS'
function init() {
    return { enable() { global.context.unsafe_mode = true; }, disable() {} };
}
JS
  fi
}

gnome_eval() {
  local reply
  reply=$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
  [[ $reply == "(true, "* ]] || return 1
  # gdbus quotes with ' unless the text holds one; a text result is JSON, quoted again.
  reply=${reply#(true, ?}
  reply=${reply%?)}
  [[ $reply == \"*\" ]] && reply=${reply:1:-1}
  printf '%s\n' "$reply"
}

gnome_screenshot() {
  local name
  name=shot-$(date +%s%N).png
  gdbus call --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot \
    -m org.gnome.Shell.Screenshot.Screenshot false false "$gnome_home/shots/$name" >/dev/null \
    || fail "GNOME Shell took no screenshot"
  wait_for '[ -s "$gnome_home/shots/$name" ]' 10 "GNOME Shell wrote no screenshot"
  cp "$gnome_home/shots/$name" "$1"
}

# The virtual devices are made once and kept by the shell.
gnome_pointer='(globalThis.harnessPointer ??= imports.gi.Clutter.get_default_backend().get_default_seat()
  .create_virtual_device(imports.gi.Clutter.InputDeviceType.POINTER_DEVICE))'
gnome_keyboard='(globalThis.harnessKeyboard ??= imports.gi.Clutter.get_default_backend().get_default_seat()
  .create_virtual_device(imports.gi.Clutter.InputDeviceType.KEYBOARD_DEVICE))'

gnome_move() {
  gnome_eval "$gnome_pointer.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), $1, $2)" >/dev/null \
    || fail "GNOME Shell did not move the pointer"
}

gnome_click() {
  local button=${3:-1}
  gnome_move "$1" "$2"
  gnome_eval "const Clutter = imports.gi.Clutter; const t = imports.gi.GLib.get_monotonic_time();
    $gnome_pointer.notify_button(t, $button, Clutter.ButtonState.PRESSED);
    $gnome_pointer.notify_button(t + 50000, $button, Clutter.ButtonState.RELEASED);" >/dev/null \
    || fail "GNOME Shell did not click at $1,$2"
}

# gnome_keyvals JS-ARRAY-OF-KEYVALS: each pressed and released in turn.
gnome_keyvals() {
  gnome_eval "const Clutter = imports.gi.Clutter; let t = imports.gi.GLib.get_monotonic_time();
    for (const keyval of $1) {
      $gnome_keyboard.notify_keyval(t, keyval, Clutter.KeyState.PRESSED);
      $gnome_keyboard.notify_keyval(t + 1000, keyval, Clutter.KeyState.RELEASED);
      t += 20000;
    }" >/dev/null || fail "GNOME Shell did not type"
}
gnome_type() {
  local text
  text=$(printf '%s' "$1" | sed 's/\\/\\\\/g; s/"/\\"/g')
  gnome_keyvals "Array.from(\"$text\").map(c => imports.gi.Clutter.unicode_to_keysym(c.codePointAt(0)))"
}
gnome_key() { gnome_keyvals "[imports.gi.Clutter.KEY_$1]"; }

gnome_work_area() {
  gnome_eval 'const a = Main.layoutManager.getWorkAreaForMonitor(Main.layoutManager.primaryIndex);
    [a.x, a.y, a.width, a.height].join(" ")'
}

gnome_shell_log() { echo "$work/gnome-shell.log"; }

# At exit: the program before the shell whose display it is on, then the rest.
gnome_cleanup() {
  [ -n "$app_pid" ] && end_process "$app_pid"
  app_pid=""
  end_gnome_shell
  tray_cleanup
}
trap gnome_cleanup EXIT

end_gnome_shell() {
  [ -n "$gnome_pid" ] || return 0
  end_process "$gnome_pid"
  gnome_remove_x_locks "$gnome_pid"
  gnome_pid=""
}

# gnome_remove_x_locks PID: the X displays that a shell ended by force left claimed.
gnome_remove_x_locks() {
  local lock n
  for lock in /tmp/.X[0-9]*-lock; do
    [ -f "$lock" ] && [ "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$1" ] || continue
    n=${lock#/tmp/.X}; n=${n%-lock}
    rm -f "$lock" "/tmp/.X11-unix/X$n"
  done
}
