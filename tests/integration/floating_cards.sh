#!/usr/bin/env bash
# Floating cards on an X server without a compositing manager (Xvfb has none): the options
# bar's mix-mode popover, a tool's tooltip and the Edit menu open as opaque cards with their
# corners cut, never inside a black rectangle where a translucent shadow would have been. Each
# shot (test-artifacts/floating-*.png) is searched around the card for near-black pixels, which
# the light theme draws nowhere. The popover's, the tooltip's and the submenu's round corners are
# drawn smoothly over the window under them, and so are the Export sheet's over its dimmed
# picture: the pixels the curve passes through mix the screen without the card and the card's
# edge, and none is black or lighter than both (no light rim in dark). LUMARA_DARK=1 takes the
# same walk in dark, where the search looks for pure black only.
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
# Wider than the canvas, so a sheet stands centred over it, its corners on the picture.
convert -size 2000x1500 xc:'rgb(40,70,140)' "$files/pic.png"
log_level=trace start_lumara "$work/editor.err" "$files/pic.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/pic.png" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1280 800 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1
window_origin

# smooth_corners SHOT BASE X Y W H RADIUS: the card at X,Y (W x H, screen pixels) in SHOT has
# round corners blended with BASE, the same screen before it opened (with DIMMED=1, a sheet's
# card, BASE is dimmed as its scrim dims the window: each channel mapped by the straight line
# that best takes BASE to SHOT over the screen outside the card): every pixel whose centre
# lies just outside a corner's curve (by under half a pixel) lies between BASE there and the
# card's edge colour (read in the middle of its top edge), and most are neither; pixels wholly
# outside the curve are BASE.
smooth_corners() {
  convert "$1" "$work/corner-shot.ppm"
  convert "$2" "$work/corner-base.ppm"
  DIMMED=${DIMMED:-0} python3 - "$work/corner-shot.ppm" "$work/corner-base.ppm" "${@:3}" <<'EOF'
import math, os, sys
from ppm import read_ppm
sw, sh, shot = read_ppm(sys.argv[1])
_, _, base = read_ppm(sys.argv[2])
x0, y0, w, h, r = map(int, sys.argv[3:8])
if os.environ["DIMMED"] == "1":
    # The scrim over the window: per channel shot = k * base + c, fitted outside the card.
    fit = []
    for ch in range(3):
        n = sx = sy = sxx = sxy = 0
        for y in range(0, sh, 3):
            for x in range(0, sw, 3):
                if x0 - 4 <= x < x0 + w + 4 and y0 - 4 <= y < y0 + h + 4:
                    continue
                i = (y * sw + x) * 3 + ch
                a, b = base[i], shot[i]
                n += 1; sx += a; sy += b; sxx += a * a; sxy += a * b
        k = (n * sxy - sx * sy) / max(n * sxx - sx * sx, 1)
        fit.append((k, (sy - k * sx) / n))
    base = bytes(max(0, min(255, round(fit[i % 3][0] * v + fit[i % 3][1]))) for i, v in enumerate(base))
px = lambda img, x, y: tuple(img[(y * sw + x) * 3:(y * sw + x) * 3 + 3])
edge = px(shot, x0 + w // 2, y0)
edge_pixels = mixed = 0
bad = []
for cx, cy, xs, ys in ((x0 + r, y0 + r, range(x0, x0 + r), range(y0, y0 + r)),
                       (x0 + w - r, y0 + r, range(x0 + w - r, x0 + w), range(y0, y0 + r)),
                       (x0 + r, y0 + h - r, range(x0, x0 + r), range(y0 + h - r, y0 + h)),
                       (x0 + w - r, y0 + h - r, range(x0 + w - r, x0 + w),
                        range(y0 + h - r, y0 + h))):
    for y in ys:
        for x in xs:
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            c, b = px(shot, x, y), px(base, x, y)
            if d >= r + 1:
                if max(abs(p - q) for p, q in zip(c, b)) > 3:
                    bad.append("%d,%d %s off the card, was %s" % (x, y, c, b))
            elif r < d < r + 0.45:
                edge_pixels += 1
                if any(v < min(p, q) - 4 or v > max(p, q) + 4 for v, p, q in zip(c, b, edge)):
                    bad.append("%d,%d %s not between %s and the edge %s" % (x, y, c, b, edge))
                if max(abs(p - q) for p, q in zip(c, b)) >= 2 and c != edge:
                    mixed += 1
print("  corner pixels on the curve: %d, mixed: %d, edge %s" % (edge_pixels, mixed, edge))
for line in bad[:8]:
    print("  " + line)
sys.exit(1 if bad or edge_pixels < 8 or mixed * 4 < edge_pixels * 3 else 0)
EOF
}

echo "- the options bar's mix-mode popover"
wait_for "$log" "] control brush-blend " 20
read -r x y < <(centre_of brush-blend)
xdotool mousemove --sync "$x" "$y"
sleep 0.3
import -window root "$work/before-popover.png"
opened=$(grep -cF "] popover " "$log" || true)
xdotool click 1
sleep 1
[ "$(grep -cF "] popover " "$log" || true)" -gt "$opened" ] || fail "the popover did not open"
import -window root "$artifacts/floating-popover.png"
# The whole window right of the rail, whose main colour chip is black.
n=$(black_in "$artifacts/floating-popover.png" 80 0 1200 800)
echo "  black pixels around the card: $n"
[ "$n" -eq 0 ] || fail "the popover stands in a black frame ($n black pixels)"
read -r cx cy cw ch < <(grep -F "] popover " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
smooth_corners "$artifacts/floating-popover.png" "$work/before-popover.png" "$cx" "$cy" "$cw" "$ch" 10 ||
  fail "the popover's corners are cut on whole pixels or show a rim"
xdotool key --clearmodifiers Escape
sleep 0.5

floating_tip_and_menus "$artifacts/floating-tooltip.png" "$artifacts/floating-menu.png" 800
# The tip's corners against the same screen once the tip and the menus have gone.
read -r tx ty tw th < <(grep -F "] tooltip " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
xdotool mousemove --sync 640 790
sleep 0.8
import -window root "$artifacts/floating-tooltip-after.png"
smooth_corners "$artifacts/floating-tooltip.png" "$artifacts/floating-tooltip-after.png" "$tx" "$ty" "$tw" "$th" 8 ||
  fail "the tooltip's corners are cut on whole pixels or show a rim"
# The submenu's, which stand over the window (the Edit menu's right ones lie under it).
read -r mx my mw mh < <(grep -F "] menu opaque " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
smooth_corners "$artifacts/floating-menu.png" "$artifacts/floating-tooltip-after.png" "$mx" "$my" "$mw" "$mh" 8 ||
  fail "the submenu's corners are cut on whole pixels or show a rim"

# A sheet's card: the Export sheet over the flat canvas, dimmed by its scrim.
echo "- the Export sheet"
xdotool mousemove --sync 640 790
sleep 0.5
import -window root "$work/before-sheet.png"
before=$(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort)
xdotool key --clearmodifiers ctrl+shift+e
wait_for "$log" "[DEBUG editor::sheets] open " 10
sleep 1.5
import -window root "$artifacts/floating-sheet.png"
sheet=""
for id in $(comm -13 <(echo "$before") <(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' | sort)); do
  xwininfo -id "$id" | grep -q IsViewable && sheet=$id
done
[ -n "$sheet" ] || fail "no sheet window"
read -r sx sy sw sh < <(xwininfo -id "$sheet" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
DIMMED=1 smooth_corners "$artifacts/floating-sheet.png" "$work/before-sheet.png" "$sx" "$sy" "$sw" "$sh" 12 ||
  fail "the sheet's corners are cut on whole pixels or show a rim"
xdotool key --clearmodifiers Escape
sleep 0.5
echo "PASS floating_cards"
