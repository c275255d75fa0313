#!/usr/bin/env bash
# scripts/idle-cost.sh as the lead runs it unattended, short: two rounds of every popover
# state with both peers beside the program, then its summary. The run ends well and the
# summary gives, for every state, the program's median and the ratio to each peer.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*" >&2; echo "--- output" >&2; cat "$out" >&2; exit 1; }

"$root/scripts/idle-cost.sh" "$build" 3 2 none >"$out" 2>&1 || fail "idle-cost.sh ended with status $?"
summary=$(sed -n '/^medians over 2 rounds (range):$/,$p' "$out")
[ -n "$summary" ] || fail "no summary of the two rounds"
for state in "popover closed" "popover open" "cpu details" "memory details" "disk details" \
  "network details" "devices details"; do
  [ "$(grep -c "^$state:" "$out")" -eq 2 ] || fail "$state: not measured in both rounds"
  grep -Eq "^  $state +[0-9.]+ % \([0-9.]+-[0-9.]+\) of one core" <<<"$summary" || fail "$state: no median in the summary"
  for peer in conky gkrellm; do
    grep -Eq "^  $state +$peer [0-9.]+ % .*; program [0-9.]+x .*$peer$" <<<"$summary" ||
      fail "$state: no ratio to $peer in the summary"
  done
done
grep -Eq "^  cpu details +X server [0-9.]+ .*frames/s" <<<"$summary" || fail "no X server figures for a popover open"
echo "idle-cost.sh: two rounds, both peers, summary given"
