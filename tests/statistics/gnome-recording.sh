#!/usr/bin/env bash
# Sourced by the whole-program checks of the recorder under GNOME Shell, after
# tray-session.sh, scripts/lib/gnome-session.sh and recording-session.sh: the program's
# extension from the built resources in the shell's private home, and the windows the
# checks bring to the front.
#
# Needs: work, resources, gnome_home.

front_uuid=rurovod-front-application@orvelin.com

# gnome_with_extension [UUID...]: the shell with the program's extension installed and
# enabled (and the extensions named).
gnome_with_extension() {
  local form=48 extensions=$gnome_home/.local/share/gnome-shell/extensions
  [ "$(gnome-shell --version | grep -o '[0-9]*' | head -1)" -lt 45 ] && form=43
  mkdir -p "$extensions"
  cp -r "$resources/gnome-shell/$form/$front_uuid" "$extensions/"
  gnome_shell "$front_uuid" "$@"
  [ "$(gnome_eval "Main.extensionManager.lookup('$front_uuid').state")" = 1 ] \
    || fail "the program's extension is not enabled: $(gnome_eval "Main.extensionManager.lookup('$front_uuid').error")"
}

# gnome_window_js ID: a JS expression for the window whose class (a Wayland client's app
# id) or sandboxed application id is ID.
gnome_window_js() {
  echo "global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL_ALL, null).find(w => [w.get_wm_class(), w.get_sandboxed_app_id()].some(id => id && id.toLowerCase() === '$1'.toLowerCase()))"
}
# gnome_has ID: whether the shell shows such a window.
gnome_has() { [ "$(gnome_eval "!!($(gnome_window_js "$1"))")" = true ]; }
# gnome_focus ID: gives that window the focus, as a click on it would.
gnome_focus() {
  [ "$(gnome_eval "const w = $(gnome_window_js "$1"); if (w) w.activate(global.get_current_time()); !!w")" = true ] \
    || fail "no window of $1 to focus"
}

# start_recording_program [plain]: the program in the GNOME Wayland session, its clock
# movable (recording-session.sh) unless plain. Its status item and popover stay on
# XWayland. Sets app_pid.
start_recording_program() {
  export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
  if [ "${1:-}" = plain ]; then
    "$program" >"$work/out.log" 2>&1 &
    app_pid=$!
  else
    start_program_on_movable_clock
  fi
  unset XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
}
