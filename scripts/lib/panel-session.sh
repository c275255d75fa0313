#!/usr/bin/env bash
# Sourced after scripts/tray-session.sh by the checks that run real panels: an LXQt panel
# with its status-notifier host only, an Xfce panel with its tray (XEmbed and status
# notifier), the watcher's list of items, the program started without waiting for an
# XEmbed icon, and calls to the program's item as a host makes them.

# lxqt_panel: starts lxqt-panel along the bottom edge with only its status-notifier plugin
# (its own XEmbed tray left out); sets panel_pid. LXQT_PANEL_SCREEN puts it on a monitor.
lxqt_panel() {
  mkdir -p "$HOME/.config/lxqt"
  cat >"$HOME/.config/lxqt/panel.conf" <<CONF
[General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Bottom
screenNum=${LXQT_PANEL_SCREEN:-0}
panelSize=32
iconSize=22
alignment=-1
lengthPercent=true
width=100

[statusnotifier]
type=statusnotifier
CONF
  lxqt-panel >"$work/lxqt-panel.log" 2>&1 &
  panel_pid=$!
  tray_pids+=("$panel_pid")
  wait_for 'watcher_items >/dev/null' 20 "lxqt-panel's watcher did not come up"
}

# watcher_items: the watcher's RegisteredStatusNotifierItems, one a line; false when no
# watcher answers.
watcher_items() {
  local reply
  reply=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null) || return 1
  grep -o "'[^']*'" <<<"$reply" | tr -d "'" || true
}
# our_items: how many of those items are the program's: named after its process id, or
# registered by path under a connection of the program ("unique-name/path" or
# "unique-name@path").
our_items() {
  local item name n=0
  for item in $(watcher_items || true); do
    name=${item%%[/@]*}
    if [[ $name == *"-$app_pid-"* ]] || [ "$(connection_pid "$name")" = "$app_pid" ]; then n=$((n + 1)); fi
  done
  echo "$n"
}
# connection_pid NAME: the process id of the bus connection that has that name.
connection_pid() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null | sed -n 's/.*uint32 \([0-9]*\).*/\1/p' || true
}

# start_program: the program in the background, its output in out.log and err.log.
start_program() {
  "$app" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
}

# activate X Y: calls Activate(x, y) on the program's item, as a host does on a click.
activate() {
  gdbus call --session -d "org.kde.StatusNotifierItem-$app_pid-1" -o /StatusNotifierItem \
    -m org.kde.StatusNotifierItem.Activate "$1" "$2" >/dev/null
}

# xfce_panel [OUTPUT]: starts xfce4-panel along the bottom edge of the monitor named
# OUTPUT (all of the screen when none) with only its tray, in the light colours of the
# default GTK theme; its configuration is read by xfconfd, which the session bus starts.
# Sets panel_pid.
xfce_panel() {
  local xml=$HOME/.config/xfce4/xfconf/xfce-perchannel-xml
  mkdir -p "$xml"
  cat >"$xml/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="false"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
${1:+      <property name=\"output-name\" type=\"string\" value=\"$1\"/>}
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
  xfce4-panel --disable-wm-check >"$work/xfce4-panel.log" 2>&1 &
  panel_pid=$!
  tray_pids+=("$panel_pid")
}
