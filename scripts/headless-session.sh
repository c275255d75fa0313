#!/usr/bin/env bash
# Sourced: when there is no display, starts Xvfb with a window manager and a tray host
# so the status item exists for real. Sets DISPLAY; HEADLESS_PIDS lists what it started,
# and end_headless_session ends it (for a subshell: trap end_headless_session EXIT).
# HEADLESS_SCREEN sets the screen's size (default 1280x800x24); HEADLESS_TRAY=none starts
# no tray host, for a script that starts its own; HEADLESS_DISPLAY takes that display
# (79 or :79) rather than the first free one.
HEADLESS_PIDS=()
end_headless_session() {
  local pid i
  # The tray host and the window manager before their server, so neither sees it go.
  for ((i = ${#HEADLESS_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${HEADLESS_PIDS[i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  HEADLESS_PIDS=()
}
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number to the given descriptor.
  # "-noreset": the server otherwise resets when its last client leaves (the xdpyinfo
  # probe below) and refuses whoever connects meanwhile, such as the window manager.
  display_file=$(mktemp)
  # HEADLESS_DISPLAY (a number) asks for that display instead, on a machine whose users
  # share the numbers out.
  if [ -n "${HEADLESS_DISPLAY:-}" ]; then
    HEADLESS_DISPLAY=${HEADLESS_DISPLAY#:}
    Xvfb ":$HEADLESS_DISPLAY" -screen 0 "${HEADLESS_SCREEN:-1280x800x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
    echo "$HEADLESS_DISPLAY" >"$display_file"
  else
    Xvfb -displayfd 3 -screen 0 "${HEADLESS_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  fi
  HEADLESS_PIDS+=($!)
  for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.05; done
  display=":$(head -n1 "$display_file" | tr -d '[:space:]')"
  rm -f "$display_file"
  export DISPLAY=$display
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  HEADLESS_PIDS+=($!)
  # Qt takes the XEmbed tray of tint2 when there is no session bus.
  # "disabled:" rather than unset: with no address at all Qt's accessibility layer waits
  # seconds for a bus on the first text it shows.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  if [ "${HEADLESS_TRAY:-tint2}" = tint2 ]; then
    tint2 >/dev/null 2>&1 &
    HEADLESS_PIDS+=($!)
  fi
  for _ in $(seq 1 50); do
    # xprop exits 0 also when the property is missing: look for the window id.
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && \
      xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW' && \
      { [ "${HEADLESS_TRAY:-tint2}" != tint2 ] || xdotool search --class tint2 >/dev/null 2>&1; } && break
    sleep 0.1
  done
  sleep 0.5
fi
