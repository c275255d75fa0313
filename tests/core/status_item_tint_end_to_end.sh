#!/usr/bin/env bash
# The status item as a template image on a light panel: xfce4-panel in the light colours
# of the default GTK theme. As a status-notifier item (the program on the session bus) the
# host tints the symbolic icon; as an XEmbed icon (the program without a bus) it is drawn
# in the tray's _NET_SYSTEM_TRAY_COLORS, and again when that property changes; under a
# light tint2, which sets no colours, it is drawn dark after the panel's light background.
# Each time the item's pixels must stand out from the panel's.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
export HEADLESS_TRAY=none HEADLESS_SCREEN=1280x800x24
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/panel-session.sh"

# contrast [red | RATIO]: the panel (the bottom 32 rows) read back; prints how many pixels
# differ from the panel's most common colour by a contrast ratio of RATIO (3 unless
# given) or more, or, with "red", how many are clearly red.
contrast() {
  import -window root -crop 1280x32+0+768 +repage "$work/panel.png"
  convert "$work/panel.png" -depth 8 rgb:"$work/panel.rgb"
  python3 - "$work/panel.rgb" "${1:-}" <<'PY'
import collections, sys
data = open(sys.argv[1], "rb").read()
pixels = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
def lum(p):
    c = [v / 255 for v in p]
    c = [v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4 for v in c]
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]
if sys.argv[2] == "red":
    print(sum(p[0] > p[1] + 100 and p[0] > p[2] + 100 for p in pixels))
else:
    bg = collections.Counter(pixels).most_common(1)[0][0]
    lb = lum(bg)
    ratio = float(sys.argv[2] or 3)
    print(sum((max(lum(p), lb) + 0.05) / (min(lum(p), lb) + 0.05) >= ratio for p in pixels))
PY
}
# stands_out WHAT [RATIO]: at least 20 of the panel's pixels stand out from it.
stands_out() {
  local n=0
  for _ in $(seq 1 30); do n=$(contrast "${2:-}"); [ "$n" -ge 20 ] && return 0; sleep 0.2; done
  fail "$1: $n pixels of the panel stand out from its background by ${2:-3}:1 (at least 20 expected)"
}

start_session_bus
xfce_panel
wait_for 'watcher_items >/dev/null' 20 "xfce4-panel's watcher did not come up"
sleep 1
[ "$(contrast)" -lt 20 ] || fail "the empty panel already has pixels that stand out"

# A status-notifier item: xfce4-panel 4.18 draws the symbolic icon in the panel's text
# colour; 4.20 (Debian 13) draws it as it is, in its own grey, whose thin strokes come to
# 3:1 on few pixels and to 2:1 on many (the light template image: 1.03:1).
start_program
wait_for '[ "$(our_items)" -eq 1 ]' 20 "xfce4-panel's watcher has no item of the program"
stands_out "the status-notifier item on the light panel" 2
stop_app
wait_for '[ "$(contrast)" -lt 20 ]' 10 "the item stayed in the panel after the program ended"

# An XEmbed icon: the program without a session bus.
DBUS_SESSION_BUS_ADDRESS=disabled: start_program
stands_out "the XEmbed icon on the light panel"
# The tray's colours changed (a theme switch): the icon follows. The property is on the
# tray selection's owner, a window without a name: every window is asked.
tray_owner=""
for w in $(xwininfo -root -tree 2>/dev/null | grep -o '^ *0x[0-9a-f]*' || true); do
  xprop -id "$w" _NET_SYSTEM_TRAY_COLORS 2>/dev/null | grep -q "= " && { tray_owner=$w; break; }
done
[ -n "$tray_owner" ] || fail "xfce4-panel's tray sets no _NET_SYSTEM_TRAY_COLORS"
xprop -id "$tray_owner" -f _NET_SYSTEM_TRAY_COLORS 32c -set _NET_SYSTEM_TRAY_COLORS \
  "60000,0,0,60000,0,0,60000,0,0,60000,0,0"
wait_for '[ "$(contrast red)" -ge 20 ]' 10 "the XEmbed icon was not drawn again in the tray's new colour"
stop_app
end_process "$panel_pid"

# A light tint2, which publishes no colours: the icon is drawn dark.
cat >"$work/tint2rc" <<'RC'
rounded = 0
border_width = 0
background_color = #DCDAD5 100
border_color = #DCDAD5 100
panel_items = S
panel_size = 100% 32
panel_margin = 0 0
panel_padding = 4 0 4
panel_background_id = 1
panel_position = bottom left horizontal
panel_layer = top
strut_policy = follow_size
systray_padding = 0 4 4
systray_background_id = 0
systray_icon_size = 24
RC
tint2 -c "$work/tint2rc" >/dev/null 2>&1 &
tray_pids+=($!)
wait_for 'xdotool search --class tint2 >/dev/null 2>&1' 10 "tint2 did not come up"
sleep 1
DBUS_SESSION_BUS_ADDRESS=disabled: start_program
stands_out "the XEmbed icon on a light tint2"
echo "status item tint: all checks passed"
