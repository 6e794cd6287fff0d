#!/usr/bin/env bash
# The canvas tools in the real program under Xvfb: `lumara white.png` opens a white picture; B
# and an xdotool drag paint a black stroke; C shows the crop frame, a drag of its bottom-right
# corner shrinks it and Enter crops; Quick Export writes a PNG to a typed path. ImageMagick then
# finds black along the stroke and a picture smaller by the drag. Then ctrl-z brings the whole
# picture back, stroke and all, and ctrl-shift-z the same crop, each pressed after an export's
# dialog; ctrl-t, a drag of the box's corner and Escape leave the picture as it was.
# Screenshots in test-artifacts/tools-basic*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script tools

start_xvfb 1200x800
program_home
convert -size 400x300 xc:white -depth 8 "PNG24:$files/white.png"

start_lumara "$work/editor.err" "$files/white.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/white.png" 60
focus_window "Orvane Lumara"
sleep 1.5

# Where the picture lies on the screen: the canvas shows it at 100 % (it fits), centred; find
# its white rectangle in a screenshot.
import -window root "$work/before.png"
# Inside the canvas (below the title bar and the options bar, right of the tool rail, left of
# the 304 px side panel, above the status bar) only the picture is white.
canvas_box() {
  convert "$1" -crop 800x660+80+90 +repage -fuzz 1% -fill black +opaque white -trim \
    -format "%w %h %X %Y" info: | tr -d '+'
}
read -r pw ph px py <<<"$(canvas_box "$work/before.png")"
px=$((px + 80)) py=$((py + 90))
echo "  the picture shows at ${pw}x${ph}+${px}+${py}"
[ "$pw" -ge 390 ] && [ "$pw" -le 410 ] || fail "the picture is not shown at 100 % (${pw} wide)"

echo "- B and a drag paint a stroke"
# A middle click gives the canvas the keyboard without painting.
xdotool mousemove $((px + 200)) $((py + 150)) click 2
xdotool key --clearmodifiers b
sleep 0.3
xdotool mousemove $((px + 80)) $((py + 150)) mousedown 1
for x in $(seq 90 10 320); do xdotool mousemove $((px + x)) $((py + 150)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5

echo "- C and a drag of the frame's corner, then Enter, crop the picture"
xdotool key --clearmodifiers c
sleep 0.5
xdotool mousemove $((px + 400)) $((py + 300)) mousedown 1
for s in $(seq 10 10 100); do xdotool mousemove $((px + 400 - s)) $((py + 300 - s / 2)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5
import -window root "$artifacts/tools-basic.png"
echo "  screenshot: $artifacts/tools-basic.png"
xdotool key --clearmodifiers Return
sleep 0.5

echo "- Quick Export writes the picture"
quick_export "$files/out.png"

size=$(identify -format "%w %h" "$files/out.png")
echo "  exported size: $size"
[ "$size" = "300 250" ] || fail "the crop gave $size, not 300 250"
stroke=$(convert "$files/out.png" -crop 200x1+100+150 +repage -colorspace gray -format "%[fx:maxima]" info:)
[ "$(echo "$stroke < 0.1" | bc)" = 1 ] || fail "no black along the stroke (brightest $stroke)"
clear=$(convert "$files/out.png" -crop 200x1+100+40 +repage -colorspace gray -format "%[fx:minima]" info:)
[ "$(echo "$clear > 0.9" | bc)" = 1 ] || fail "paint away from the stroke (darkest $clear)"
echo "  black along the stroke, white above it"

# The picture as it is now, and a moment for the dialog to give the keys back.
export_to() {
  quick_export "$1"
  sleep 0.5
}

echo "- ctrl-z after the export undoes the crop; ctrl-shift-z crops again"
xdotool key --clearmodifiers ctrl+z
sleep 1
export_to "$files/undone.png"
size=$(identify -format "%w %h" "$files/undone.png")
echo "  after ctrl-z: $size"
[ "$size" = "400 300" ] || fail "ctrl-z after the export left the picture at $size, not 400 300"
convert "$files/undone.png" -crop 300x250+0+0 +repage "$work/undone-part.png"
diff=$(compare -metric AE "$work/undone-part.png" "$files/out.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the undone picture's kept part differs from the crop in $diff pixels"
xdotool key --clearmodifiers ctrl+shift+z
sleep 1
export_to "$files/redone.png"
size=$(identify -format "%w %h" "$files/redone.png")
echo "  after ctrl-shift-z: $size"
[ "$size" = "300 250" ] || fail "ctrl-shift-z gave $size, not the crop's 300 250"
diff=$(compare -metric AE "$files/redone.png" "$files/out.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the redone crop differs from the first in $diff pixels"

echo "- ctrl-t, a drag of the box's corner, Escape: the layer is as before"
import -window root "$work/cropped.png"
read -r pw ph px py <<<"$(canvas_box "$work/cropped.png")"
px=$((px + 80)) py=$((py + 90))
xdotool key --clearmodifiers ctrl+t
sleep 0.8
xdotool mousemove $((px + pw - 1)) $((py + ph - 1)) mousedown 1
for s in $(seq 10 10 120); do xdotool mousemove $((px + pw - 1 - s)) $((py + ph - 1 - s)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5
import -window root "$artifacts/tools-basic-transform.png"
xdotool key --clearmodifiers Escape
sleep 0.8
import -window root "$artifacts/tools-basic-transform-cancelled.png"
export_to "$files/cancelled.png"
diff=$(compare -metric AE "$files/cancelled.png" "$files/out.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the cancelled transform changed $diff pixels"
echo "  undo, redo and a cancelled transform each leave the picture as expected"
echo "  screenshots: $artifacts/tools-basic-transform{,-cancelled}.png"
