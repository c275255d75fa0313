# Sourced after scripts/tray-session.sh by the scripts that put a browser in front of the
# running program: local pages, the browser on a throwaway profile, its window in front.
# Needs: work.

# page_server NAME...: a page NAME.html titled Name (capitalised) for each name, served on 127.0.0.1
# (sets port; the server logs each request to $work/http.log).
page_server() {
  mkdir -p "$work/site"
  local name
  for name in "$@"; do
    echo "<html><head><title>${name^}</title></head><body><h1>page $name</h1><p>text</p></body></html>" >"$work/site/$name.html"
  done
  # Unbuffered: the port is read from the log.
  python3 -u -m http.server 0 --bind 127.0.0.1 -d "$work/site" >"$work/http.log" 2>&1 &
  tray_pids+=($!)
  wait_for 'grep -q "port" "$work/http.log"' 10 "the page server did not start"
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.log" | head -1)
}

# start_browser BROWSER URL [EXECUTABLE]: chromium or firefox-esr at URL, its accessibility
# on, then its window activated (sets browser_pid, window). EXECUTABLE, another build of
# that browser, runs instead; its window is found by its process (its class may differ).
start_browser() {
  local browser=$1 url=$2 command=${3:-$1} profile=$work/profile-$1 class
  case $browser in
    chromium)
      local sandbox=()
      [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
      chromium_command=(env GNOME_ACCESSIBILITY=1 "$command" "${sandbox[@]}" --user-data-dir="$profile"
        --no-first-run --no-default-browser-check --disable-gpu --password-store=basic
        --window-size=900,700 --window-position=0,0)
      "${chromium_command[@]}" "$url" >"$work/browser.log" 2>&1 &
      class=chromium ;;
    firefox-esr)
      mkdir -p "$profile"
      # No first-run pages, no updates or telemetry: the run stays on the local server.
      cat >"$profile/user.js" <<'JS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("app.update.enabled", false);
JS
      GNOME_ACCESSIBILITY=1 "$command" --no-remote --profile "$profile" -width 900 -height 700 \
        "$url" >"$work/browser.log" 2>&1 &
      class=firefox ;;
    *) fail "unknown browser: $browser" ;;
  esac
  browser_pid=$!
  tray_pids+=($browser_pid)

  # Browsers map and drop windows of their own while they start: ask again until one stays.
  window=""
  for _ in $(seq 1 150); do
    if [ -n "${3:-}" ]; then
      window=$(xdotool search --onlyvisible --pid "$browser_pid" 2>/dev/null | tail -1 || true)
    else
      window=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | tail -1 || true)
    fi
    [ -n "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && break
    window=""
    sleep 0.2
  done
  [ -n "$window" ] || fail "no $browser window"
  focus "$window"
}

# open_chromium_page [--new-window] URL: hands URL to the running Chromium as a user's second
# launch does (its singleton opens it in a new tab of the active window, or in a new
# window); no typing, which a loaded machine can lose.
open_chromium_page() {
  "${chromium_command[@]}" "$@" >>"$work/browser.log" 2>&1 || fail "chromium did not take $*"
}
