#!/usr/bin/env bash
# Builds the machine layouts users have in private network and mount namespaces and in
# loop images, runs the samplers' readers on each (tests/tests_sampling, LiveLayouts.*)
# and prints what they measure next to what /sys, findmnt, blkid and find say.
#   bridge uplink, gateway-less LAN (then a default route appearing), VPN over Ethernet,
#   labelled and unlabelled ext4 without udev, a btrfs disk with subvolumes.
# Traffic runs only between namespaces made here, bounded in time and size.
# Usage: scripts/layouts-check.sh [build folder]   (as root)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tests=$build/tests/tests_sampling

if [ "$(id -u)" -ne 0 ]; then
  echo "layouts-check: skipped: needs root (network namespaces, loop devices, mounts)"
  exit 0
fi
for tool in ip python3 findmnt blkid mkfs.ext4 mkfs.btrfs btrfs unshare; do
  command -v "$tool" >/dev/null || { echo "layouts-check: skipped: $tool is missing (scripts/install-deps.sh)"; exit 0; }
done
[ -x "$tests" ] || { echo "layouts-check: $tests is not built"; exit 1; }

tag=olc$$
work=$(mktemp -d /tmp/orvelin-layouts.XXXXXX)
namespaces=()
cleanup() {
  for ns in "${namespaces[@]}"; do ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true; done
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# --- network -----------------------------------------------------------------------

cat >"$work/sink.py" <<'EOF'
# Accepts connections on port 7000 and discards what comes, for at most 20 s.
import socket, threading, time
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("0.0.0.0", 7000)); server.listen(4); server.settimeout(20)
def drain(conn):
    conn.settimeout(20)
    try:
        while conn.recv(1 << 16): pass
    except OSError: pass
end = time.time() + 20
while time.time() < end:
    try: conn, _ = server.accept()
    except OSError: break
    threading.Thread(target=drain, args=(conn,), daemon=True).start()
EOF
cat >"$work/source.py" <<'EOF'
# Sends to address:7000 for 6 s at no more than 20 MB/s.
import socket, sys, time
conn = socket.create_connection((sys.argv[1], 7000), timeout=5)
chunk = b"x" * 65536
start = time.time(); sent = 0
while time.time() - start < 6:
    conn.sendall(chunk); sent += len(chunk)
    ahead = sent / 20e6 - (time.time() - start)
    if ahead > 0: time.sleep(ahead)
conn.close()
EOF
cat >"$work/tunnel.py" <<'EOF'
# A minimal VPN: carries the packets of the persistent tun device tun0 inside UDP on
# port 5555 to the peer (argument) or to whoever wrote last, for at most 30 s.
import fcntl, os, select, socket, struct, sys, time
fd = os.open("/dev/net/tun", os.O_RDWR)
fcntl.ioctl(fd, 0x400454CA, struct.pack("16sH", b"tun0", 0x0001 | 0x1000))  # TUNSETIFF, IFF_TUN | IFF_NO_PI
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); udp.bind(("0.0.0.0", 5555))
peer = (sys.argv[1], 5555) if len(sys.argv) > 1 else None
end = time.time() + 30
while time.time() < end:
    ready, _, _ = select.select([fd, udp], [], [], 0.5)
    if fd in ready:
        packet = os.read(fd, 65536)
        if peer: udp.sendto(packet, peer)
    if udp in ready:
        packet, peer = udp.recvfrom(65536)
        os.write(fd, packet)
EOF

new_pair() {  # host and peer namespaces joined by eth0 <-> eth0
  host=$tag-host-$1 peer=$tag-peer-$1
  ip netns add "$host"; namespaces+=("$host")
  ip netns add "$peer"; namespaces+=("$peer")
  ip -n "$host" link set lo up
  ip -n "$peer" link set lo up
  ip -n "$host" link add eth0 type veth peer name eth0 netns "$peer"
  ip -n "$peer" link set eth0 up
}

measure() {  # namespace, expected interface, traffic target ("" for none), layout
  local ns=$1 expected=$2 target=$3 layout=$4 rc=0 source=""
  echo "== $layout"
  ip -n "$ns" -br link | sed 's/^/   link  /'
  ip -n "$ns" route | sed 's/^/   route /'
  if [ -n "$target" ]; then
    ip netns exec "$ns" timeout 10 python3 "$work/source.py" "$target" &
    source=$!
    sleep 1
  fi
  ORVELIN_LAYOUT_INTERFACE=$expected QT_QPA_PLATFORM=offscreen ip netns exec "$ns" "$tests" \
    --gtest_also_run_disabled_tests --gtest_filter='LiveLayouts.DISABLED_MeasuredInterface' >"$work/out" 2>&1 || rc=$?
  grep -E '^(measured|/sys)' "$work/out" | sed 's/^/   /'
  if [ $rc -eq 0 ]; then echo "   OK: measures ${expected:-nothing}"; else
    echo "   MISMATCH (expected ${expected:-nothing})"; grep -E 'Failure|Which is|Expected' "$work/out" | sed 's/^/   /'
    failures=$((failures + 1)); fi
  [ -z "$source" ] || wait "$source" || true
}

start_sink() { ip netns exec "$1" timeout 25 python3 "$work/sink.py" & sleep 0.3; }

# bridge uplink: eth0 enslaved to br0, which holds the address and the default route.
new_pair bridge
ip -n "$host" link add br0 type bridge
ip -n "$host" link set eth0 master br0
ip -n "$host" link set eth0 up
ip -n "$host" link set br0 up
ip -n "$host" addr add 10.99.1.2/24 dev br0
ip -n "$host" route add default via 10.99.1.1
ip -n "$peer" addr add 10.99.1.1/24 dev eth0
start_sink "$peer"
sleep 1
measure "$host" br0 10.99.1.1 "bridge uplink"

# gateway-less LAN: an address and its network route, no gateway; then a second link
# gets a default route and takes over.
new_pair lan
ip -n "$host" link set eth0 up
ip -n "$host" addr add 10.99.2.2/24 dev eth0
ip -n "$peer" addr add 10.99.2.1/24 dev eth0
start_sink "$peer"
sleep 1
measure "$host" eth0 10.99.2.1 "gateway-less LAN"
ip -n "$host" link add eth1 type veth peer name eth1 netns "$peer"
ip -n "$host" link set eth1 up
ip -n "$peer" link set eth1 up
ip -n "$host" addr add 10.99.4.2/24 dev eth1
ip -n "$peer" addr add 10.99.4.1/24 dev eth1
ip -n "$host" route add default via 10.99.4.1 dev eth1
sleep 1
measure "$host" eth1 10.99.4.1 "gateway-less LAN, then a default route on eth1"

# VPN over Ethernet: tun0 holds the default route; the VPN server 10.99.30.1 is
# reached through the gateway 10.99.3.1 on eth0 (a host route, as OpenVPN sets it).
new_pair vpn
ip -n "$host" link set eth0 up
ip -n "$host" addr add 10.99.3.2/24 dev eth0
ip -n "$peer" addr add 10.99.3.1/24 dev eth0
ip -n "$peer" addr add 10.99.30.1/32 dev lo
ip -n "$peer" addr add 10.200.0.1/32 dev lo
ip -n "$host" route add 10.99.30.1/32 via 10.99.3.1 dev eth0
for ns in "$host" "$peer"; do ip -n "$ns" tuntap add tun0 mode tun; ip -n "$ns" link set tun0 mtu 1400 up; done
ip -n "$host" addr add 10.77.0.2/24 dev tun0
ip -n "$peer" addr add 10.77.0.1/24 dev tun0
ip -n "$host" route add default dev tun0
ip netns exec "$host" timeout 30 python3 "$work/tunnel.py" 10.99.30.1 &
ip netns exec "$peer" timeout 30 python3 "$work/tunnel.py" &
start_sink "$peer"
# The path changes when the tunnels come up: measure after that.
for _ in $(seq 50); do
  [ "$(ip netns exec "$host" cat /sys/class/net/tun0/carrier 2>/dev/null)" = 1 ] &&
    [ "$(ip netns exec "$peer" cat /sys/class/net/tun0/carrier 2>/dev/null)" = 1 ] && break
  sleep 0.1
done
sleep 1
measure "$host" eth0 10.200.0.1 "VPN over Ethernet (tun0 holds the default route)"

for ns in "${namespaces[@]}"; do ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true; done
wait 2>/dev/null || true

echo "== wwan raw-IP: not built here (a DEVTYPE=wwan link needs a modem driver); fixture rows only"
echo "== WireGuard: not built here (no wireguard module in this kernel); fixture rows only"

# --- volumes and file search ------------------------------------------------------------

truncate -s 16M "$work/backup.img" "$work/plain.img"
mkfs.ext4 -q -F -L "Back Up" "$work/backup.img" 2>/dev/null
mkfs.ext4 -q -F "$work/plain.img" 2>/dev/null
truncate -s 256M "$work/fedora.img"
mkfs.btrfs -q -L fedora "$work/fedora.img" >/dev/null

cat >"$work/volumes.sh" <<EOF
set -euo pipefail
mount --make-rprivate /
mount -t tmpfs layouts /mnt
mkdir -p /mnt/lt/backup /mnt/lt/plain /mnt/lt/top /mnt/lt/fedora
mount -o loop "$work/backup.img" /mnt/lt/backup
mount -o loop "$work/plain.img" /mnt/lt/plain
mount -o loop "$work/fedora.img" /mnt/lt/top
btrfs -q subvolume create /mnt/lt/top/root
btrfs -q subvolume create /mnt/lt/top/home
mkdir -p /mnt/lt/top/root/home /mnt/lt/top/root/tmp /mnt/lt/top/root/srv/backup
btrfs -q subvolume create /mnt/lt/top/root/.snapshots
umount /mnt/lt/top
mount -o loop,subvol=root "$work/fedora.img" /mnt/lt/fedora
mount -o loop,subvol=home "$work/fedora.img" /mnt/lt/fedora/home
mount -t tmpfs scratch /mnt/lt/fedora/tmp
mkdir -p /mnt/lt/backup/photos
mount --bind /mnt/lt/backup/photos /mnt/lt/fedora/srv/backup
# Files that take their size on disk, as written ones do (a sparse one counts its blocks).
old() { mkdir -p "\$(dirname "\$1")"; fallocate -l "\$2" "\$1"; touch -d "\${3:-60 days ago}" "\$1"; }
old /mnt/lt/fedora/usr/lib/big.so 3M
old /mnt/lt/fedora/home/ann/Videos/trip.mp4 40M
old /mnt/lt/fedora/home/ann/Documents/report.pdf 2M
old /mnt/lt/fedora/home/ann/Music/song.flac 25M
old /mnt/lt/fedora/home/ann/recent.iso 30M "10 days ago"
old /mnt/lt/fedora/home/ann/small.txt 50K
old /mnt/lt/fedora/.snapshots/1/backup.tar.gz 12M
old /mnt/lt/fedora/tmp/scratch.bin 5M
old /mnt/lt/backup/photos/DCIM/img.jpg 4M

echo "== volumes below /mnt/lt (no /dev/disk/by-label here: \$( [ -e /dev/disk/by-label ] && echo present || echo absent ))"
findmnt -rn -o TARGET,MAJ:MIN,FSTYPE,SOURCE | awk '\$1 ~ "^/mnt/lt/"' | sed 's/^/   findmnt /'
# Reference: one volume per device number (the first mount of it), named by blkid's
# label, else by the folder.
expected=""; seen=" "
while read -r target majmin source; do
  case "\$source" in /dev/*) ;; *) continue ;; esac
  case "\$seen" in *" \$majmin "*) continue ;; esac
  seen="\$seen\$majmin "
  label=\$(blkid -s LABEL -o value "\${source%%[*}" || true)
  expected="\$expected\${expected:+;}file://\$target/ \${label:-\$(basename "\$target")}"
done < <(findmnt -rn -o TARGET,MAJ:MIN,SOURCE | awk '\$1 ~ "^/mnt/lt/"')
echo "   reference: \$expected"
rc=0
ORVELIN_LAYOUT_PREFIX=file:///mnt/lt/ ORVELIN_LAYOUT_VOLUMES="\$expected" QT_QPA_PLATFORM=offscreen "$tests" \
  --gtest_also_run_disabled_tests --gtest_filter='LiveLayouts.DISABLED_VolumesBelowAFolder' >"$work/out" 2>&1 || rc=\$?
grep -E '^volume file:///mnt/lt/' "$work/out" | sed 's/^/   /'
if [ \$rc -eq 0 ]; then echo "   OK: the same volumes and names"; else echo "   MISMATCH"; grep -E 'Which is|Expected' "$work/out" | sed 's/^/   /'; echo fail >>"$work/failed"; fi

echo "== btrfs subvolume home: file search of /mnt/lt/fedora (subvolume root; home mounted apart; a nested snapshot subvolume; tmpfs and a bind mount of another disk below)"
search=/mnt/lt/fedora
own=\$(findmnt -rn -o MAJ:MIN --target "\$search")
echo "   stat st_dev: \$(stat -c '%n %Hd:%Ld' "\$search" "\$search/home" "\$search/.snapshots" | paste -sd, | sed 's/,/, /g'); the mount table's device number: \$own"
prunes=()
while read -r target majmin; do
  [ "\$majmin" != "\$own" ] && prunes+=(-path "\$target" -o)
done < <(findmnt -rn -o TARGET,MAJ:MIN | awk -v r="\$search/" 'index(\$1, r) == 1')
prunes+=(-false)
reference=\$(find "\$search" \( "\${prunes[@]}" \) -prune -o -type f -size +100k -mmin +43200 -printf '%s\n' | awk '{n++; s+=\$1} END {printf "%d %d", n, s}')
xdev=\$(find "\$search" -xdev -type f -size +100k -mmin +43200 -printf '%s\n' | awk '{n++; s+=\$1} END {printf "%d %d", n, s}')
echo "   reference (find, pruning mounts of other device numbers than \$own): \$reference (files, bytes)"
echo "   find -xdev (stops at every subvolume): \$xdev"
rc=0
ORVELIN_LAYOUT_ROOT="\$search" ORVELIN_LAYOUT_FILES="\$reference" QT_QPA_PLATFORM=offscreen "$tests" \
  --gtest_also_run_disabled_tests --gtest_filter='LiveLayouts.DISABLED_FilesOfAFileSystem' >"$work/out" 2>&1 || rc=\$?
grep -E '^search of' "$work/out" | sed 's/^/   /'
if [ \$rc -eq 0 ]; then echo "   OK: the same files"; else echo "   MISMATCH"; grep -E 'Which is|Expected' "$work/out" | sed 's/^/   /'; echo fail >>"$work/failed"; fi
umount -R /mnt
EOF
unshare -m bash "$work/volumes.sh"
[ -e "$work/failed" ] && failures=$((failures + $(wc -l <"$work/failed")))

echo
if [ "$failures" -eq 0 ]; then echo "layouts-check: all layouts measured as expected"; else echo "layouts-check: $failures mismatch(es)"; exit 1; fi
