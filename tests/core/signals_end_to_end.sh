#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP all end the program through its shut-down steps: it exits
# cleanly and leaves empty "diskUsage", also when the signal comes during start-up.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"

config=$work/data/ORVELIN/config.plist
cache_breakdown() {
  python3 - "$config" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f: d = plistlib.load(f)
d["diskUsage"] = b"\x01\x02\x03"
with open(sys.argv[1], "wb") as f: plistlib.dump(d, f, fmt=plistlib.FMT_BINARY)
PY
}
expect_emptied() {
  python3 - "$config" <<'PY' || fail "$1: diskUsage not emptied"
import plistlib, sys
with open(sys.argv[1], "rb") as f: d = plistlib.load(f)
assert d["diskUsage"] == b"", d
PY
}
# Waits (10 s at most) for the program to end; sets rc.
wait_exit() {
  for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: still running"
  rc=0; wait "$app_pid" || rc=$?
  app_pid=""
}

start_app  # first start: folders and config.plist
stop_app
for signal in TERM INT HUP; do
  cache_breakdown
  start_app
  kill -"$signal" "$app_pid"
  wait_exit "SIG$signal"
  [ "$rc" -eq 0 ] || fail "SIG$signal: exit status $rc"
  expect_emptied "SIG$signal"
done

# caught_by PID SIGNAL_NUMBER: whether the program runs in that process (no longer the
# forked shell, whose own traps it shares until the exec) and has a handler of its own for
# the signal (its bit in SigCgt). Before that a signal meets the default disposition,
# still in the loader, before any of the program's code runs.
program=$(readlink -f "$app")
caught_by() {
  local key mask
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$program" ] || return 1
  while read -r key mask; do
    [ "$key" = SigCgt: ] && return $(( (0x$mask >> ($2 - 1) & 1) == 0 ))
  done <"/proc/$1/status" 2>/dev/null
  return 1
}

# During start-up: as soon as the handler is there, before the status item is.
cache_breakdown
"$app" >"$work/out.log" 2>"$work/err.log" &
app_pid=$!
hup=$(kill -l HUP)
deadline=$((SECONDS + 20))
until caught_by "$app_pid" "$hup"; do
  kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || fail "SIGHUP during start-up: the program never caught it"
  sleep 0.005
done
kill -HUP "$app_pid"
[ -z "$(windows)" ] || echo "(the status item was there before SIGHUP: start-up was quicker than the check)"
wait_exit "SIGHUP during start-up"
[ "$rc" -eq 0 ] || fail "SIGHUP during start-up: exit status $rc"
expect_emptied "SIGHUP during start-up"
echo "signals: all checks passed"
