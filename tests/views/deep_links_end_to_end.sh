#!/usr/bin/env bash
# The links into the companion application (the product link, Settings, the disk-usage
# details link) with the desktop's own opener, xdg-open, and a stub web browser that notes
# each start. Private data and configuration homes without an ovc handler: a click starts
# nothing and the program says so in one line. With a handler's desktop entry installed,
# each address reaches that handler, and the web browser is never started.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"

# The desktop as xdg-open sees it: no desktop of its own (so it reads the MIME
# associations itself), homes of this run only, and the web browser it falls back to.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export XDG_DATA_HOME=$work/xdg-data XDG_CONFIG_HOME=$work/xdg-config
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$work/bin"
cat >"$work/bin/browser" <<SH
#!/bin/sh
echo "\$*" >>"$work/browser.log"
SH
cat >"$work/bin/companion" <<SH
#!/bin/sh
echo "\$*" >>"$work/companion.log"
SH
chmod +x "$work/bin/browser" "$work/bin/companion"
export BROWSER=$work/bin/browser
# No system folder may name a handler either.
for dir in $(echo "${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ':' ' '); do
  grep -qs "x-scheme-handler/ovc" "$dir"/applications/*.desktop "$dir"/applications/*.list \
    && { echo "SKIP: $dir names an ovc handler"; exit 0; }
done

fail_details() {
  for f in out.log browser.log companion.log; do
    [ -s "$work/$f" ] && { echo "--- $f"; cat "$work/$f"; }
  done
  return 0
}

# The three links' clicks. Each sets nothing; what it started shows in the logs.
click_product_link() { xdotool mousemove $((pop_x + 22)) $((pop_y + 348)) click 1; }
click_settings() {
  xdotool mousemove $((pop_x + 249)) $((pop_y + 348)) click 1
  sleep 0.8
  xdotool key Down Return
}
# The details link: the last line of dark text in the internal disk's details (below the
# doughnut's legend), found in the window's image once the scan of the (nearly empty)
# home has given the legend.
click_details_link() {
  local at=""
  sleep 3
  for _ in $(seq 1 20); do
    import -window "$details" "$work/details.png"
    at=$(python3 - "$work/details.png" <<'PY'
import subprocess, sys
w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", sys.argv[1]]).split())
rows = {}
text = subprocess.check_output(["convert", sys.argv[1], "-depth", "8", "txt:-"]).decode()
for line in text.splitlines()[1:]:
    pos, rest = line.split(":", 1)
    x, y = map(int, pos.split(","))
    r, g, b = (int(float(v)) for v in rest.split("(")[1].split(")")[0].split(",")[:3])
    # The texts' colour 474A66 and the dark parts of its anti-aliasing.
    if r < 110 and g < 110 and b < 140 and b > r:
        rows.setdefault(y, []).append(x)
bands, last = [], None
for y in sorted(rows):
    xs = [x for x in rows[y] if 16 <= x < w - 16]
    if len(xs) < 2 or y >= h - 12: continue
    if last is None or y > last + 2: bands.append([y, y, []])
    bands[-1][1] = y; bands[-1][2] += xs; last = y
# Lines of text, not a shadow's edge: a few pixels high.
bands = [b for b in bands if b[1] - b[0] >= 4 and len(b[2]) >= 10]
if len(bands) < 3: sys.exit(1)
top, bottom, xs = bands[-1]
print((min(xs) + max(xs)) // 2, (top + bottom) // 2)
PY
) && break
    sleep 0.2
  done
  [ -n "$at" ] || fail "no details link found in the internal disk's details"
  geometry "$details"
  read -r lx ly <<<"$at"
  xdotool mousemove $((X + lx)) $((Y + ly)) click 1
}

# until_said TEXT: waits (10 s at most) for the program's line or a start of the browser.
until_said() {
  for _ in $(seq 1 100); do
    grep -qF "$1" "$work/out.log" && return 0
    [ -s "$work/browser.log" ] && return 0
    sleep 0.1
  done
  return 0
}

start_app
open_popup

# Without a handler: nothing starts, one line each.
click_product_link
until_said "ovc://opn is not opened"
click_settings
until_said "ovc://set is not opened"
find_cards
open_details 2
click_details_link
until_said "ovc://outd is not opened"
sleep 1
[ -s "$work/browser.log" ] && fail "without an ovc handler the web browser was started: $(cat "$work/browser.log")"
for link in opn set outd; do
  [ "$(grep -c "No application opens ovc links: ovc://$link is not opened" "$work/out.log")" -eq 1 ] \
    || fail "no single line said that ovc://$link was not opened"
done
[ -e "$work/companion.log" ] && fail "the companion was started without being installed"
close_details

# A handler installed while the program runs: each address reaches it.
cat >"$XDG_DATA_HOME/applications/orvelin-companion.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Companion
Exec=$work/bin/companion %u
MimeType=x-scheme-handler/ovc;
DESKTOP
for link in opn set outd; do
  find_popup || open_popup
  case $link in
    opn) click_product_link ;;
    set) click_settings ;;
    outd) open_details 2; click_details_link ;;
  esac
  wait_for "grep -qx 'ovc://$link' '$work/companion.log' 2>/dev/null" 10 "ovc://$link did not reach the handler"
  [ "$link" = outd ] && close_details
done
[ -s "$work/browser.log" ] && fail "with an ovc handler the web browser was started: $(cat "$work/browser.log")"
[ "$(wc -l <"$work/companion.log")" -eq 3 ] || fail "the handler was started $(wc -l <"$work/companion.log") times for 3 clicks"
echo "deep links: all checks passed"
