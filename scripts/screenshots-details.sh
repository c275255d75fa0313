#!/usr/bin/env bash
# Screenshots of every details popover with live data, taken from the running program
# under Xvfb with a tray host: the CPU charts after a minute of history, the memory
# doughnut, the disk-usage panel while loading, updating and loaded, the network charts,
# and the connected devices without and (as root, with a loop-mounted image of its own)
# with an external disk. Ends with the quit check: quitting with the disk-usage panel
# open leaves empty data under "diskUsage".
#
#   scripts/screenshots-details.sh [build dir] [output dir]
# HISTORY_SECONDS (default 60) is how long the program samples before the CPU shot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/screenshots/details}
app=$build/ORVELIN_Rurovod_Menu
history=${HISTORY_SECONDS:-60}
mkdir -p "$out"
work=$(mktemp -d)
unset DISPLAY
source "$root/scripts/headless-session.sh"
app_pid=""
mounted=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  if [ -n "$mounted" ]; then umount "$mounted" 2>/dev/null || true; rmdir "$mounted" 2>/dev/null || true; fi
  kill "${HEADLESS_PIDS[@]}" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] && echo "work: $work" || rm -rf "$work"
}
trap cleanup EXIT
export ORVELIN_DATA_BASE=$work/data ORVELIN_GROUP_CONTAINER=$work/group HOME=$work/home
fail() { echo "FAIL: $*" >&2; exit 1; }
log() { echo "[$(date +%T)] $*"; }

windows() { xdotool search --onlyvisible --class ORVELIN_Rurovod_Menu 2>/dev/null || true; }

start_app() {
  "$app" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  icon=""
  for _ in $(seq 1 100); do
    for w in $(windows); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -lt 64 ] && [ "$HEIGHT" -lt 64 ]; then icon=$w; break 2; fi
    done
    sleep 0.1
  done
  [ -n "$icon" ] || fail "no status item in the tray"
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  icon_x=$((X + WIDTH / 2)); icon_y=$((Y + HEIGHT / 2))
}

# The main popup (270 x 370): sets pop_x, pop_y.
open_popup() {
  for attempt in 1 2 3; do
    xdotool mousemove "$icon_x" "$icon_y" click 1
    for _ in $(seq 1 30); do
      for w in $(windows); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -eq 270 ] && [ "$HEIGHT" -eq 370 ]; then pop_x=$X; pop_y=$Y; popup=$w; return 0; fi
      done
      sleep 0.1
    done
    sleep 1.2  # the settling second after a close
  done
  fail "the popover did not open"
}

# The vertical bands of the five cards in the popup: the cards' translucent white is
# lighter than the gradient at the popup's edge on the same row.
find_cards() {
  sleep 0.4
  import -window "$popup" "$work/popup.png"; cp "$work/popup.png" "$out/main-popover.png"
  convert "$work/popup.png" -crop 1x370+14+0 +repage txt:- >"$work/in.txt"
  convert "$work/popup.png" -crop 1x370+3+0 +repage txt:- >"$work/edge.txt"
  cards=$(
  python3 - "$work/in.txt" "$work/edge.txt" <<'PY'
import re, sys
def column(path):
    out = {}
    for line in open(path):
        m = re.match(r"\d+,(\d+): \((\d+),(\d+),(\d+)", line)
        if m:
            y, r, g, b = map(int, m.groups())
            out[y] = r + g + b
    return out
inside, edge = column(sys.argv[1]), column(sys.argv[2])
bands, start = [], None
for y in range(60, 370):
    lit = inside.get(y, 0) - edge.get(y, 0) > 12
    if lit and start is None: start = y
    if not lit and start is not None:
        if y - start > 20: bands.append((start, y))
        start = None
print(" ".join(f"{(a + b) // 2}" for a, b in bands))
PY
  )
  read -r -a card_y <<<"$cards"
  [ "${#card_y[@]}" -ge 5 ] || fail "found ${#card_y[@]} cards in the popup (${cards})"
}

# Clicks card n (0-based) and waits for its details popover: sets details (window id).
open_details() {
  details=""
  xdotool mousemove $((pop_x + 200)) $((pop_y + card_y[$1])) click 1
  for _ in $(seq 1 30); do
    for w in $(windows); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      if [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ] && [ "$w" != "$popup" ]; then details=$w; return 0; fi
    done
    sleep 0.1
  done
  fail "card $1 opened no details popover"
}

shot() {  # shot NAME: the details popover as it is now
  import -window "$details" "$out/$1.png"
  log "wrote $out/$1.png"
}

close_details() {
  xdotool key Escape
  for _ in $(seq 1 30); do
    xdotool getwindowname "$details" >/dev/null 2>&1 || return 0
    xwininfo -id "$details" 2>/dev/null | grep -q "IsViewable" || return 0
    sleep 0.1
  done
  fail "the details popover did not close"
}

disk_usage_bytes() {
  python3 - "$work/data/ORVELIN/config.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f: d = plistlib.load(f)
print(len(d.get("diskUsage", b"")))
PY
}

log "starting; sampling for $history s"
start_app
sleep "$history"
open_popup
find_cards
log "cards at ${card_y[*]}"

open_details 0; sleep 1.2; shot cpu; close_details
open_details 1; sleep 1.5; shot memory; close_details
open_details 3; sleep 1.2; shot network; close_details
open_details 4; sleep 0.5; shot connected-devices-none; close_details

# An external disk: a small image of our own, loop-mounted (root only).
if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null; then
  truncate -s 256M "$work/external.img"
  mkfs.ext4 -q -L ORVTEST "$work/external.img"
  mounted=/media/ORVTEST
  mkdir -p "$mounted"
  mount -o loop "$work/external.img" "$mounted"
  dd if=/dev/zero of="$mounted/fill" bs=1M count=80 status=none
  sleep 6  # the volume sampler's period is 5 s
  open_details 4; sleep 0.8; shot connected-devices-external; close_details
else
  log "not root: no external disk shot"
fi

# The disk-usage panel: first showing without a stored breakdown.
open_details 2; sleep 0.15; shot disk-usage-loading
# The scan of the whole file system takes a while.
sleep "${SCAN_SECONDS:-20}"
shot disk-usage-loaded
close_details
sleep 0.3
[ "$(disk_usage_bytes)" -gt 0 ] || fail "closing the disk-usage panel stored no breakdown"
open_details 2; sleep 0.15; shot disk-usage-updating
sleep "${SCAN_SECONDS:-20}"; close_details

# Quitting with the disk-usage panel open: its breakdown is stored first, then emptied.
open_details 2; sleep 1
kill -TERM "$app_pid"; wait "$app_pid" || true; app_pid=""
[ "$(disk_usage_bytes)" -eq 0 ] || fail "quitting with the panel open left a breakdown under diskUsage"
log "quit with the disk-usage panel open left empty diskUsage"
