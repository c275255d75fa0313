# Sourced after scripts/tray-session.sh by the scripts that drive the details popovers of
# the running program: finding the popup's cards, opening and closing their details.
# Needs: popup, pop_x, pop_y (open_popup).

# The vertical bands of the five cards in the popup: the cards' translucent white is
# lighter than the gradient at the popup's edge on the same row. Sets card_y (the
# middles), card_top and card_bottom (the first and last rows), in popup coordinates.
find_cards() {
  sleep 0.4
  import -window "$popup" "$work/popup.png"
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
print(" ".join(f"{(a + b) // 2}:{a}:{b - 1}" for a, b in bands))
PY
  )
  card_y=(); card_top=(); card_bottom=()
  for band in $cards; do
    IFS=: read -r mid top bottom <<<"$band"
    card_y+=("$mid"); card_top+=("$top"); card_bottom+=("$bottom")
  done
  [ "${#card_y[@]}" -ge 5 ] || fail "found ${#card_y[@]} cards in the popup (${cards})"
}

# Clicks card n (0-based) and waits for its details popover: sets details (window id).
open_details() {
  details=""
  xdotool mousemove $((pop_x + 200)) $((pop_y + card_y[$1])) click 1
  for _ in $(seq 1 30); do
    for w in $(windows); do
      geometry "$w"
      if [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ] && [ "$w" != "$popup" ]; then details=$w; return 0; fi
    done
    sleep 0.1
  done
  fail "card $1 opened no details popover"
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

