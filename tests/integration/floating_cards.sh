#!/usr/bin/env bash
# Floating cards on an X server without a compositing manager (Xvfb has none): the options
# bar's mix-mode popover, a tool's tooltip and the Edit menu open as opaque cards with their
# corners cut, never inside a black rectangle where a translucent shadow would have been. Each
# shot (test-artifacts/floating-*.png) is searched around the card for near-black pixels, which
# the light theme draws nowhere. LUMARA_DARK=1 takes the same walk in dark, where the search
# looks for pure black only.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script floating
fail() {
  echo "FAIL: $*" >&2
  [ -f "${log:-}" ] && { cp "$log" "$artifacts/floating-fail.log"; grep -v TRACE "$log" | tail -n 20 >&2; }
  exit 1
}
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done
dark=${LUMARA_DARK:-0}
# The darkest channel value counted as black: the light theme's darkest ink is #18181b.
limit=$([ "$dark" = 1 ] && echo 0 || echo 10)

start_xvfb 1280x800
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
files=$work/files
mkdir -p "$work/home" "$files" "$data/com.orvane.corvel"
[ "$dark" = 1 ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 320x240 xc:'rgb(200,170,120)' "$files/pic.png"
log_level=trace start_lumara "$work/editor.err" "$files/pic.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/pic.png" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1280 800 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1
read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')

echo "- the options bar's mix-mode popover"
wait_for "$log" "] control brush-blend " 20
read -r x y < <(centre_of brush-blend)
xdotool mousemove --sync "$x" "$y" click 1
sleep 1
import -window root "$artifacts/floating-popover.png"
# The whole window right of the rail, whose main colour chip is black.
n=$(black_in "$artifacts/floating-popover.png" 80 0 1200 800)
echo "  black pixels around the card: $n"
[ "$n" -eq 0 ] || fail "the popover stands in a black frame ($n black pixels)"
xdotool key --clearmodifiers Escape
sleep 0.5

floating_tip_and_menus "$artifacts/floating-tooltip.png" "$artifacts/floating-menu.png" 800
echo "PASS floating_cards"
