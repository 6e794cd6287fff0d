#!/usr/bin/env bash
# Fill and Gradient in the real program under Xvfb: `lumara white.png` with the advanced mode on;
# G twice chooses Fill, a click on the picture fills it with the main colour (black), and a quick
# export shows it all black. G once more (Gradient), a drag from the left to the right edge and a
# quick export: the main colour at the left, the second (white) at the right, the brightness
# rising in between. Screenshots in test-artifacts/tools-paint-*.png. TOOLS_PAINT_SIZE (1200x800)
# and TOOLS_PAINT_LOOK (light or dark) choose the screen and the appearance.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script paint

size=${TOOLS_PAINT_SIZE:-1200x800}
look=${TOOLS_PAINT_LOOK:-light}
start_xvfb "$size"
program_home
printf '{"advanced": true, "appearance": "%s"}\n' "$look" >"$data/com.orvane.corvel/preferences.json"
convert -size 400x300 xc:white -depth 8 "PNG24:$files/white.png"

start_lumara "$work/editor.err" "$files/white.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/white.png" 60
find_window "Orvane Lumara"
xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 2

shot() { import -window "$win" "$1"; }
# The box of black pixels on the canvas (left of it the tool rail and the colour chips, right
# of it the 304 px side panel with the layer's thumbnail, below it the status bar): the filled
# picture.
black_box() {
  convert "$1" -crop $((ww - 304 - 80))x$((wh - 130))+80+90 +repage -fuzz 2% -fill white \
    +opaque black -trim -format '%X %Y %w %h' info: | sed 's/+//g' |
    awk '{print $1 + 80, $2 + 90, $3, $4}'
}
read -r ww wh <<<"$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"

echo "- G twice chooses Fill; a click fills the white picture with black"
xdotool key --clearmodifiers g
sleep 0.3
xdotool key --clearmodifiers g
sleep 0.3
# The picture opens fitted in the middle of the canvas, between the rail and the side panel.
xdotool mousemove $(( (72 + ww - 304) / 2 )) $(( (84 + wh - 28) / 2 )) click 1
sleep 2
shot "$artifacts/tools-paint-$size-$look-fill.png"
read -r px py pw ph <<<"$(black_box "$artifacts/tools-paint-$size-$look-fill.png")"
[ "${pw:-0}" -gt 100 ] || fail "no filled picture on the canvas (box $px $py $pw $ph)"
echo "  filled picture on screen at $px,$py size ${pw}x$ph"
quick_export "$files/filled.png"
mean=$(convert "$files/filled.png" -colorspace gray -format '%[fx:maxima]' info:)
python3 -c "import sys; sys.exit(0 if float('$mean') < 0.01 else 1)" ||
  fail "the filled picture is not all black (brightest $mean)"
echo "  filled: all black"

echo "- G (Gradient) and a drag from left to right: black to white"
xdotool key --clearmodifiers g
sleep 0.3
xdotool mousemove $((px + 1)) $((py + ph / 2)) mousedown 1
for i in $(seq 1 10); do xdotool mousemove $((px + 1 + (pw - 3) * i / 10)) $((py + ph / 2)); sleep 0.05; done
xdotool mouseup 1
sleep 2
shot "$artifacts/tools-paint-$size-$look-gradient.png"
quick_export "$files/gradient.png"
cols=$(for x in 2 100 200 300 397; do
  convert "$files/gradient.png" -colorspace gray -crop 1x1+$x+150 -format '%[fx:mean] ' info:
done)
echo "  brightness across: $cols"
python3 - "$cols" <<'PY' || fail "the gradient does not run from black to white: $cols"
import sys
v = [float(t) for t in sys.argv[1].split()]
ok = v[0] < 0.05 and v[-1] > 0.95 and all(a < b for a, b in zip(v, v[1:]))
sys.exit(0 if ok else 1)
PY
echo "  screenshots: $artifacts/tools-paint-$size-$look-*.png"
