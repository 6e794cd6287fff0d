#!/usr/bin/env bash
# What the canvas shows before an operation is applied, in the real program under Xvfb:
# `lumara grey.png` opens a mid-grey 400 x 300 picture at 100 %. C and 15 typed into Straighten
# show the frame turned by 15 degrees before Crop: its thirds are lighter than the picture where
# the turn puts them and a corner of the picture outside the turned frame is shaded. The
# palette's Liquify with the pointer over the picture shows the brush circle. T and a click on
# the empty picture make a new text layer; "Hello" typed at once replaces the placeholder, and
# the saved PSD's text record holds "Hello" alone. Screenshots in test-artifacts/previews-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script previews
# The red level (0 to 255) of the screenshot's pixel.
level() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)]" info:; }
# The lightest red level in the 3 x 3 square around the pixel.
lightest() { convert "$1" -crop "3x3+$(($2 - 1))+$(($3 - 1))" +repage -format "%[fx:int(255*maxima.r+0.5)]" info:; }
# Moves the pointer where nothing reacts to it, so nothing the pointer does repaints the canvas.
park() { xdotool mousemove --sync 6 795; sleep 0.3; }

start_xvfb 1200x800
program_home
convert -size 400x300 xc:'#808080' -depth 8 "PNG24:$files/grey.png"

log_level=trace start_lumara "$work/editor.err" "$files/grey.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/grey.png" 60
focus_window "Orvane Lumara"
sleep 1.5

# Where the picture lies: inside the canvas (right of the rail, left of the side panel, between
# the bars) only the picture is this grey.
import -window root "$work/before.png"
read -r pw ph px py <<<"$(convert "$work/before.png" -crop 800x660+80+90 +repage -fuzz 1% \
  -fill black +opaque '#808080' -trim -format "%w %h %X %Y" info: | tr -d '+')"
px=$((px + 80)) py=$((py + 90))
echo "  the picture shows at ${pw}x${ph}+${px}+${py}"
[ "$pw" -ge 398 ] && [ "$pw" -le 402 ] && [ "$ph" -ge 298 ] && [ "$ph" -le 302 ] ||
  fail "the picture is not shown at 100 % (${pw}x${ph})"

echo "- C and 15 in Straighten show the turned frame and its thirds before Crop"
# A middle click gives the canvas the keyboard without acting.
xdotool mousemove $((px + 200)) $((py + 150)) click 2
xdotool key --clearmodifiers c
sleep 0.8
read -r x y < <(centre_of straighten)
xdotool mousemove --sync "$x" "$y" click 1
sleep 0.3
park
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 15
xdotool key --clearmodifiers Return
wait_for "$log" "option straighten 15.000000" 10
sleep 1.5
shot=$artifacts/previews-straighten.png
import -window root "$shot"
echo "  screenshot: $shot"
# The frame (the whole picture) turned by 15 degrees clockwise about the picture's middle: the
# middles of its thirds lines, in picture pixels.
read -r -a mids <<<"$(awk 'BEGIN {
  a = 15 * atan2(0, -1) / 180; c = cos(a); s = sin(a)
  split("-66.667 0 66.667 0 0 -50 0 50", d, " ")
  for (i = 1; i <= 8; i += 2) printf "%d %d ", 200 + c * d[i] - s * d[i+1], 150 + s * d[i] + c * d[i+1]
}')"
for i in 0 2 4 6; do
  mx=$((px + mids[i])) my=$((py + mids[i + 1]))
  v=$(lightest "$shot" "$mx" "$my")
  echo "  thirds line at $mx,$my reads $v"
  [ "$v" -ge 150 ] || fail "no thirds line at $mx,$my (the picture is 128; it reads $v)"
done
inside=$(level "$shot" $((px + 215)) $((py + 160)))
corner=$(level "$shot" $((px + 4)) $((py + 4)))
echo "  inside the frame $inside, the picture's corner outside the turned frame $corner"
[ "$inside" -ge 124 ] && [ "$inside" -le 132 ] || fail "the frame's inside is not the picture ($inside)"
[ "$corner" -le 100 ] || fail "the corner the turned crop throws away is not shaded ($corner)"
xdotool key --clearmodifiers Escape
sleep 0.3

echo "- Liquify shows its brush circle under the pointer"
xdotool mousemove $((px + 200)) $((py + 150)) click 2
xdotool key --clearmodifiers v
sleep 0.3
xdotool key --clearmodifiers ctrl+k
sleep 0.8
xdotool type --delay 40 "Liquify"
sleep 0.8
xdotool key Return
sleep 1
cx=$((px + 200)) cy=$((py + 150))
xdotool mousemove --sync $((cx + 5)) "$cy"
xdotool mousemove --sync "$cx" "$cy"
sleep 1
shot=$artifacts/previews-liquify.png
import -window root "$shot"
echo "  screenshot: $shot"
# A 40-pixel brush at 100 %: rings of radius 20 around the pointer, nothing halfway in.
ring=0
for d in "20 0" "-20 0" "0 20" "0 -20"; do
  read -r dx dy <<<"$d"
  v=$(convert "$shot" -crop "5x5+$((cx + dx - 2))+$((cy + dy - 2))" +repage \
    -format "%[fx:int(255*(maxima.r-minima.r)+0.5)]" info:)
  [ "$v" -ge 40 ] && ring=$((ring + 1))
done
halfway=$(level "$shot" $((cx + 10)) $((cy + 3)))
echo "  the ring shows on $ring of 4 sides; halfway in reads $halfway"
[ "$ring" = 4 ] || fail "no brush circle around the pointer while liquify runs"
[ "$halfway" -ge 124 ] && [ "$halfway" -le 132 ] || fail "something drawn inside the circle"
park
xdotool key --clearmodifiers Escape
sleep 0.5

echo "- T, a click on the empty picture and \"Hello\" typed make a layer holding Hello"
xdotool mousemove $((px + 200)) $((py + 150)) click 2
xdotool key --clearmodifiers t
sleep 0.3
xdotool mousemove --sync $((px + 60)) $((py + 220)) click 1
sleep 0.8
xdotool type --delay 60 "Hello"
sleep 1
shot=$artifacts/previews-text.png
import -window root "$shot"
echo "  screenshot: $shot"
before=$(windows)
xdotool key --clearmodifiers ctrl+shift+s
answer_file_dialog "$before" "no save dialog after ctrl-shift-s" "$files/t.psd"
wait_for "$log" "[INFO corvel_app::editor] saved $files/t.psd" 30
# The text records are JSON among the layers' extra blocks: every "text" value they hold.
texts=$(python3 - "$files/t.psd" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read().decode("latin-1")
print("|".join(re.findall(r'"text"\s*:\s*"([^"]*)"', data)))
PY
)
echo "  the saved texts: $texts"
[ "$texts" = "Hello" ] || fail "the text layer holds \"$texts\", not \"Hello\""
echo "PASS"
