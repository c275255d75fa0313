#!/usr/bin/env bash
# Screenshots of every details popover with live data, taken from the running program
# under Xvfb with a tray host: the CPU charts after a minute of history, the memory
# doughnut, the disk-usage panel while loading, updating and loaded, the network charts,
# and the connected devices without and (as root, with a loop-mounted image of its own)
# with an external disk. Ends with the quit check: quitting with the disk-usage panel
# open leaves empty data under "diskUsage".
#
#   scripts/screenshots-details.sh [build dir] [output dir]   (default: build/screenshots/details)
# HISTORY_SECONDS (default 60) is how long the program samples before the CPU shot;
# DISK_NAME (default ORVTEST) names the test disks (their labels and mount points; a
# name longer than ext4's 16 bytes makes btrfs images); DISKS (default 1) is how many
# there are; popover-external.png shows the card list with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$build/screenshots/details}
app=$build/ORVELIN_Rurovod_Menu
history=${HISTORY_SECONDS:-60}
mkdir -p "$out"
mounted_all=()
on_cleanup() {
  for m in "${mounted_all[@]}"; do umount "$m" 2>/dev/null || true; rmdir "$m" 2>/dev/null || true; done
}
source "$root/scripts/tray-session.sh"
source "$root/scripts/lib/details-session.sh"

shot() {  # shot NAME: the details popover as it is now
  import -window "$details" "$out/$1.png"
  log "wrote $out/$1.png"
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

# External disks: small images of our own, loop-mounted (root only).
if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null; then
  disk_name=${DISK_NAME:-ORVTEST}
  for n in $(seq 1 "${DISKS:-1}"); do
    name=$disk_name; [ "$n" -gt 1 ] && name="$disk_name $n"
    truncate -s 256M "$work/external-$n.img"
    # ext4 labels hold 16 bytes; btrfs takes a long one whole.
    if [ "${#name}" -gt 16 ] && command -v mkfs.btrfs >/dev/null; then
      mkfs.btrfs -q -L "$name" "$work/external-$n.img" >/dev/null
    else
      mkfs.ext4 -q -L "${name:0:16}" "$work/external-$n.img"
    fi
    mkdir -p "/media/$name"
    mount -o loop "$work/external-$n.img" "/media/$name"
    mounted_all+=("/media/$name")
    dd if=/dev/zero of="/media/$name/fill" bs=1M count=$((40 * n)) status=none
  done
  sleep 6  # the volume sampler's period is 5 s
  import -window "$popup" "$out/popover-external.png"
  open_details 4; sleep 0.8; shot connected-devices-external
  # One notch of the wheel over the list: the scroll bar shows while it scrolls.
  xdotool mousemove $((X + 150)) $((Y + 200)) click 5; sleep 0.4
  shot connected-devices-scrolling; close_details
else
  log "not root: no external disk shot"
fi

# The disk-usage panel: first showing without a stored breakdown. Both the loading and the
# updating look are taken at once: over a warm file-system cache the scan ends within tenths
# of a second.
open_details 2; shot disk-usage-loading
sleep "${SCAN_SECONDS:-20}"
shot disk-usage-loaded
close_details
sleep 0.3
[ "$(disk_usage_bytes)" -gt 0 ] || fail "closing the disk-usage panel stored no breakdown"
open_details 2; shot disk-usage-updating
sleep "${SCAN_SECONDS:-20}"; close_details

# Quitting with the disk-usage panel open: its breakdown is stored first, then emptied.
open_details 2; sleep 1
stop_app
[ "$(disk_usage_bytes)" -eq 0 ] || fail "quitting with the panel open left a breakdown under diskUsage"
log "quit with the disk-usage panel open left empty diskUsage"
