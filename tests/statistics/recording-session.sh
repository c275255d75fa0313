#!/usr/bin/env bash
# Sourced by the whole-program checks of the recorder, after tray-session.sh: the
# program's data in the scratch folder, the companion's switches, the readers of stats.db
# and, for the page checks, a local site that the category list files under productivity.
#
# Needs: work, resources (the built resources folder). Sets: XDG_DATA_HOME,
# XDG_CONFIG_HOME, ORVELIN_RESOURCES, db, icons.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/browser-session.sh"

export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export ORVELIN_RESOURCES=$resources
mkdir -p "$HOME" "$ORVELIN_GROUP_CONTAINER"
db=$ORVELIN_GROUP_CONTAINER/Statistics/Base/stats.db
icons=$ORVELIN_GROUP_CONTAINER/Statistics/Icons

sql() { sqlite3 -cmd ".timeout 3000" "$db" "$1"; }
# rows [TABLE]: how many rows the table holds (stats_application unless named).
rows() { sql "SELECT count(*) FROM ${1:-stats_application}"; }
# settle: until the application rows stay the same for a second (activations still on their way).
settle() {
  local a b
  a=$(rows)
  while sleep 1; b=$(rows); [ "$a" != "$b" ]; do a=$b; done
}
# last_row: category and name of the newest application row.
last_row() { sql "SELECT category || ' ' || name FROM stats_application ORDER BY id DESC LIMIT 1"; }
# wait_for_table TABLE SECONDS: until the program has made stats.db with that table.
wait_for_table() {
  wait_for "[ -f \"\$db\" ] && sql 'SELECT 1 FROM $1 LIMIT 1' >/dev/null 2>&1" "$2" "stats.db was not created"
}
# icon_file NAME: the icon file the recorder writes for an application or a domain.
icon_file() { echo "$icons/$(printf %s "$1" | md5sum | cut -c1-32).png"; }
is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }

# switches APPS URLS: the companion's two recording switches, true or false each.
switches() {
  cat >"$ORVELIN_GROUP_CONTAINER/config_share.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>isEnabledAppsStatistics</key><$1/><key>isEnabledUrlStatistics</key><$2/></dict></plist>
PLIST
}

# local_site NAME...: a copy of the resources whose site list files localhost under
# productivity, and a page server on 127.0.0.1 with a page NAME.html for each name (sets
# port; the server logs each request to $work/http.log).
local_site() {
  cp -a "$resources" "$work/resources"
  export ORVELIN_RESOURCES=$work/resources
  cat >"$ORVELIN_RESOURCES/cat_urls.json" <<JSON
{"messengers": [], "shopping": [], "social": [], "video": [], "productivity": ["localhost"]}
JSON
  page_server "$@"
}

# start_program_on_movable_clock: the program with a clock that $work/clock-offset moves
# on (libfaketime reads the offset from that file), so an idle stretch past the 300 s
# threshold takes no real minutes. Sets app_pid.
start_program_on_movable_clock() {
  echo "+0" >"$work/clock-offset"
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1 FAKETIME_TIMESTAMP_FILE=$work/clock-offset \
    FAKETIME_NO_CACHE=1 "$program" >"$work/out.log" 2>&1 &
  app_pid=$!
  # The library keeps its shared state under the first process's pid in /dev/shm (never
  # anywhere else), and removes it only when that process returns from main.
  leftover_files+=("/dev/shm/faketime_shm_$app_pid" "/dev/shm/sem.faketime_sem_$app_pid")
}
# idle_then INPUT...: no input for 400 s of the program's clock, then the input; until the
# span it ends is a row.
idle_then() {
  sleep 1.5   # past the compositor's pause, so it reports the user idle
  local before
  before=$(rows)
  echo "+400" >"$work/clock-offset"
  sleep 0.5
  "$@"
  wait_for "[ \"\$(rows)\" -eq $((before + 1)) ]" 10 "no span at the input after the idle stretch"
}
# lock_then ACTIVATION...: a screen lock on the session bus, which closes the open span, an
# unlock 2 s later, then the activation; until the span after the unlock is a row too.
lock_then() {
  local before
  before=$(rows)
  dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged boolean:true
  wait_for "[ \"\$(rows)\" -eq $((before + 1)) ]" 10 "the lock did not close the span"
  sleep 2
  dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged boolean:false
  sleep 0.3
  "$@"
  wait_for "[ \"\$(rows)\" -eq $((before + 2)) ]" 10 "no span after the unlock"
}
# two_spans ACTIVATE FRONT OTHER FIRST SECOND: ACTIVATE (a command taking an application
# id) brings FRONT to the front, then, once the rows have settled, OTHER and FRONT again:
# each switch closes a span, whose row ("category name") is FIRST, then SECOND.
two_spans() {
  "$1" "$2"
  settle
  local before
  before=$(rows)
  "$1" "$3"
  wait_for "[ \"\$(rows)\" -eq $((before + 1)) ]" 10 "no row after activating a second program"
  [ "$(last_row)" = "$4" ] || fail "the first span is not $4: $(last_row)"
  "$1" "$2"
  wait_for "[ \"\$(rows)\" -eq $((before + 2)) ]" 10 "no row after activating back"
  [ "$(last_row)" = "$5" ] || fail "the second span is not $5: $(last_row)"
}
# kitty_entry: a desktop entry that files the test window (window_program) under the name
# of a developer tool of the category list.
kitty_entry() {
  mkdir -p "$XDG_DATA_HOME/applications"
  cat >"$XDG_DATA_HOME/applications/kitty.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Window
Exec=$window_program kitty
ENTRY
}
