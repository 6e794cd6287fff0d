#!/usr/bin/env bash
# A 3000 pixel brush stroke at fit on an 8000 x 6000 picture in the real program under Xvfb,
# 1200 x 800: `lumara blue.png` (one flat blue, made here with ImageMagick), "]" 33 times takes the
# brush to about 3000 pixels, and a drag across the middle of the picture with the main colour
# (black) paints a band there. The screen shows black along the drag, the band about as tall as
# the brush at the shown scale, and the picture's blue above and below it as before. The seconds
# from the release to the band on screen are printed; ctrl+z then takes the whole band away, and
# the layer's thumbnail in the Layers panel with it, as it does for the same stroke undone at
# once after its release.
# Screenshots in test-artifacts/big-brush-stroke-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script big-brush-stroke
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

size=1200x800
files=$work/files
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
mkdir -p "$work/home" "$files" "$data/com.orvane.corvel"
pic=$files/blue.png
convert -size 8000x6000 xc:'rgb(40,120,200)' -depth 8 "PNG24:$pic" ||
  fail "ImageMagick could not make the picture"

start_xvfb "$size"
start_lumara "$work/editor.err" "$pic"
wait_for "$log" "[INFO corvel_app::editor] opened $pic" 90
find_window "Orvane Lumara"
xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 2
shot() { import -window "$win" "$1"; }

# The box of the picture's blue on the canvas (left of it the tool rail, right of it the side
# panel with the layer's thumbnail, below it the status bar).
read -r ww wh <<<"$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
blue_box() {
  convert "$1" -crop $((ww - 304 - 80))x$((wh - 130))+80+90 +repage -fuzz 3% -fill black \
    +opaque 'rgb(40,120,200)' -trim -format '%X %Y %w %h' info: | sed 's/+//g' |
    awk '{print $1 + 80, $2 + 90, $3, $4}'
}
before=$artifacts/big-brush-stroke-before.png
shot "$before"
read -r px py pw ph <<<"$(blue_box "$before")"
[ "${pw:-0}" -gt 300 ] || fail "no picture at fit on the canvas (box $px $py $pw $ph)"
echo "- the picture at fit: ${pw}x$ph at $px,$py"

echo "- ] 33 times: a brush of about 3000 pixels; a drag across the middle paints black"
for _ in $(seq 1 33); do xdotool key --clearmodifiers bracketright; done
sleep 0.5
y=$((py + ph / 2))
x0=$((px + pw / 4)) x1=$((px + pw * 3 / 4))
xdotool mousemove "$x0" "$y" mousedown 1
for i in $(seq 1 12); do xdotool mousemove $((x0 + (x1 - x0) * i / 12)) "$y"; sleep 0.05; done
xdotool mouseup 1
t0=$(date +%s.%N)
xdotool mousemove $((ww - 2)) $((wh - 2))

# Prints "dark_rows centre_dark above_blue below_blue": how many rows of the column at the drag's
# middle are black, whether the drag's middle and its ends are, and whether the picture is still
# blue a brush's reach above and below the band.
cat >"$work/probe.py" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
parts, pos = [], 0
while len(parts) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    parts.append(data[start:pos])
pos += 1
w, h = int(parts[1]), int(parts[2])
px = memoryview(data)[pos:]
x0, x1, y, py, ph = (int(v) for v in sys.argv[2:7])
def rgb(x, yy):
    i = (yy * w + x) * 3
    return px[i], px[i + 1], px[i + 2]
dark = lambda c: max(c) <= 40
blue = lambda c: abs(c[0] - 40) <= 6 and abs(c[1] - 120) <= 6 and abs(c[2] - 200) <= 6
xm = (x0 + x1) // 2
rows = sum(1 for yy in range(py, py + ph) if dark(rgb(xm, yy)))
centre = all(dark(rgb(x, y)) for x in (x0, xm, x1))
print(rows, int(centre), int(blue(rgb(xm, py + 3))), int(blue(rgb(xm, py + ph - 4))))
PY

after=$artifacts/big-brush-stroke-after.png
result=""
for _ in $(seq 1 90); do
  shot "$after"
  convert "$after" -depth 8 "ppm:$work/after.ppm"
  result=$(python3 "$work/probe.py" "$work/after.ppm" "$x0" "$x1" "$y" "$py" "$ph")
  read -r rows centre above below <<<"$result"
  [ "$centre" = 1 ] && [ "$rows" -gt 20 ] && break
  kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
  sleep 0.5
done
shown=$(python3 -c "import time; print(f'{time.time() - $t0:.1f}')")
read -r rows centre above below <<<"$result"
[ "$centre" = 1 ] || fail "no black band along the drag ($result)"
# The brush is about 3000 pixels across, the picture 6000 tall: about half the shown height, its soft
# edge a little less.
python3 -c "import sys; r, h = $rows, $ph; sys.exit(0 if 0.3 * h <= r <= 0.62 * h else 1)" ||
  fail "the band is $rows rows of the picture's $ph, not about half ($result)"
[ "$above" = 1 ] && [ "$below" = 1 ] || fail "the picture is no longer blue above or below ($result)"
echo "  the band: $rows of $ph rows black at the drag's middle, blue above and below; on screen ${shown} s after the release"

# The stroke's step comes in behind the release: ctrl+z takes the whole band away again.
echo "- ctrl+z: the stroke's one step undone, the picture blue again along the drag"
xdotool key --clearmodifiers ctrl+z
undone=$artifacts/big-brush-stroke-undone.png
for _ in $(seq 1 40); do
  shot "$undone"
  convert "$undone" -depth 8 "ppm:$work/undone.ppm"
  result=$(python3 "$work/probe.py" "$work/undone.ppm" "$x0" "$x1" "$y" "$py" "$ph")
  read -r rows centre above below <<<"$result"
  [ "$rows" = 0 ] && break
  sleep 0.25
done
[ "$rows" = 0 ] || fail "after ctrl+z the band is still there ($result)"

# The layer's thumbnail in the Layers panel follows the undo: from the shot in which the canvas is
# blue again on, and for a second and a half after it, its middle shows the blue picture, never
# the band undone (a picture job of the stroke's step that ends after the undo).
echo "- the layer's thumbnail: blue again with the canvas, and it stays so"
colour_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
is_blue() { read -r r g b <<<"$1"; [ $((r - 40)) -le 6 ] && [ $((40 - r)) -le 6 ] && [ $((b - 200)) -le 6 ] && [ $((200 - b)) -le 6 ]; }
read -r tx ty tw th <<<"$(convert "$before" -crop 304x$((wh - 130))+$((ww - 304))+90 +repage -fuzz 3% \
  -fill black +opaque 'rgb(40,120,200)' -trim -format '%X %Y %w %h' info: | sed 's/+//g' |
  awk -v x=$((ww - 304)) '{print $1 + x, $2 + 90, $3, $4}')"
[ "${tw:-0}" -ge 10 ] || fail "no thumbnail of the picture in the Layers panel before the stroke ($tx $ty $tw $th)"
cx=$((tx + tw / 2)) cy=$((ty + th / 2))
seen=$(colour_at "$undone" "$cx" "$cy")
is_blue "$seen" || fail "the canvas is back, the thumbnail shows rgb($seen), not the picture's blue"
thumb_stays_blue() {
  local t1
  t1=$(date +%s%N)
  while [ $(($(date +%s%N) - t1)) -lt 1500000000 ]; do
    import -window "$win" "$work/thumb.png"
    seen=$(colour_at "$work/thumb.png" "$cx" "$cy")
    is_blue "$seen" || { cp "$work/thumb.png" "$artifacts/big-brush-stroke-thumbnail.png"
      fail "$1: $((($(date +%s%N) - t1) / 1000000)) ms on the thumbnail shows rgb($seen)"; }
  done
}
thumb_stays_blue "after the canvas came back"
echo "  the thumbnail ${tw}x$th at $tx,$ty: blue from the canvas's return on"

# The same stroke again, undone at once after the release, while its step is still being made:
# the thumbnail never shows it.
echo "- the stroke again, ctrl+z at once after the release: the thumbnail stays blue"
xdotool mousemove "$x0" "$y" mousedown 1
for i in $(seq 1 12); do xdotool mousemove $((x0 + (x1 - x0) * i / 12)) "$y"; sleep 0.05; done
xdotool mouseup 1
xdotool mousemove $((ww - 2)) $((wh - 2))
xdotool key --clearmodifiers ctrl+z
thumb_stays_blue "after the at-once undo"
echo "  screenshots: $artifacts/big-brush-stroke-{before,after,undone}.png"
