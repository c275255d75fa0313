#!/usr/bin/env bash
# The program's folders and files are owner-only (folders 700, files 600) whatever the
# umask it starts under: after a first start, after they were loosened and a restart, and
# for a stats.db the statistics writer makes again after it was deleted.
set -euo pipefail
app=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/tray-session.sh"

data=$work/data/ORVELIN
group=$work/group/Statistics
folders=("$data" "$data/tmp" "$group" "$group/Icons" "$group/Base")
files=("$data/config.plist" "$data/running.lock" "$group/Base/stats.db")

# expect_owner_only WHEN [FILE...]: every folder 700 and every file named 600.
expect_owner_only() {
  local when=$1 path mode
  shift
  for path in "${folders[@]}" "$@"; do
    mode=$(stat -c %a "$path" 2>/dev/null || echo missing)
    if [ -d "$path" ]; then [ "$mode" = 700 ] || fail "$when: $path is $mode, not 700"
    else [ "$mode" = 600 ] || fail "$when: $path is $mode, not 600"; fi
  done
}
# A start that waits for the tables in stats.db, then the session's quit.
start_and_stop() {
  local kept
  kept=$(umask)
  umask "$mask"
  start_app
  umask "$kept"
  wait_for '[ -s "$group/Base/stats.db" ]' 20 "umask $mask: no stats.db after the start"
  stop_app
}

for mask in 022 000; do
  rm -rf "$work/data" "$work/group"
  start_and_stop
  expect_owner_only "umask $mask, first start" "${files[@]}"

  chmod 777 "${folders[@]}"
  chmod 666 "${files[@]}"
  start_and_stop
  expect_owner_only "umask $mask, loosened and started again" "${files[@]}"

  rm -f "$group/Base/stats.db"
  start_and_stop
  expect_owner_only "umask $mask, stats.db deleted and made again" "$group/Base/stats.db"
done
echo "file modes: all checks passed"
