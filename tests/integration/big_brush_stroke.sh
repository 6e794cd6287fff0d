#!/usr/bin/env bash
# A 3000 pixel brush stroke at fit on an 8000 x 6000 picture in the real program under Xvfb,
# 1200 x 800: `lumara photo.png` (made here with ImageMagick: clouds of colour with noise down to
# the pixel, hard-edged shapes and a blue frame by which the picture is found on the screen), "]"
# 33 times takes the brush to about 3000 pixels, and a drag across the middle of the picture with
# the main colour (black) paints a band there, each of its moves long enough to place the next
# dab (a move that places none changes nothing to measure). The screen shows black along the
# drag, the band about as tall as the brush at the shown scale, and the picture above and below
# it as before. The seconds from the release to the band on screen are printed; ctrl+z then takes
# the whole band away, and the layer's thumbnail in the Layers panel with it. The same stroke
# undone at once after its release, six rounds, is gone from the canvas and the thumbnail in the
# first screen the key changes.
# Then "[" 16 times takes the brush down to 325 pixels, and a slow drag above the band, with the
# pointer moving in small steps, paints a thinner band there: the canvas's input-to-screen record
# (LUMARA_INPUT_LATENCY) gives p50, p99 and max from each move to its change on screen, printed
# with the load and the cores, for both brushes. Then the eraser ("e") at 325 pixels below the
# big band and, "]" 16 times later, at about 3000 pixels across the middle: each leaves the
# checkerboard along its drag and the picture as before around it, and its moves' p50, p99 and
# max are printed. Screenshots in test-artifacts/big-brush-stroke-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script big-brush-stroke LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

size=1200x800
program_home
pic=$files/photo.png
# Its tones kept between a quarter and 85 %: nothing in it is as dark as the paint.
convert -seed 7 -size 240x180 plasma:fractal -blur 0x0.6 -resize '7760x5760!' \
  -attenuate 0.35 +noise Gaussian -fill 'rgb(230,210,60)' -draw 'rectangle 900,700 2600,2100' \
  -fill 'rgb(20,90,40)' -draw 'circle 5600,4200 6600,4900' \
  -fill 'rgb(240,240,235)' -draw 'rectangle 3500,4300 7300,4700' +level 25%,85% \
  -bordercolor 'rgb(40,120,200)' -border 120 -depth 8 "PNG24:$pic" ||
  fail "ImageMagick could not make the picture"

start_xvfb "$size"
record=$work/latency.txt
open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $pic" "$pic"
xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
sleep 2
shot() { import -window "$win" "$1"; }

# The box of the picture's blue frame on the canvas (left of it the tool rail, right of it the
# side panel with the layer's thumbnail, below it the status bar).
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
# The dabs go an eighth of the brush apart (12 % of 3041 picture pixels): each move a fifth more.
moves_big=$(python3 -c "print(int(($x1 - $x0) / (0.12 * 3041 * $pw / 8000 * 1.2)))")
start=$(record_lines) unchanged_start=$(unchanged_lines)
xdotool mousemove "$x0" "$y" mousedown 1
for i in $(seq 1 "$moves_big"); do
  xdotool mousemove $((x0 + (x1 - x0) * i / moves_big)) "$y"
  sleep 0.05
done
xdotool mouseup 1
t0=$(date +%s.%N)
xdotool mousemove $((ww - 2)) $((wh - 2))

convert "$before" -depth 8 "ppm:$work/before.ppm"
# probe SHOT.ppm BEFORE.ppm X0 X1 Y TOP ROWS REACH [light] prints "dark_rows centre_dark
# above_same below_same": how many of the ROWS rows from TOP of the column at the drag's middle
# are black (with "light": the checkerboard), whether the drag's middle and its ends are, and
# whether that column shows the picture as BEFORE (no more than 2 % of its pixels off by more
# than 12) above and below the band's REACH rows around Y.
cat >"$work/probe.py" <<'PY'
import sys
def read(path):
    data = open(path, "rb").read()
    parts, pos = [], 0
    while len(parts) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        start = pos
        while not data[pos:pos + 1].isspace(): pos += 1
        parts.append(data[start:pos])
    return int(parts[1]), memoryview(data)[pos + 1:]
w, px = read(sys.argv[1])
_, was = read(sys.argv[2])
x0, x1, y, py, ph, reach = (int(v) for v in sys.argv[3:9])
def rgb(img, x, yy):
    i = (yy * w + x) * 3
    return img[i], img[i + 1], img[i + 2]
# With "light" the band is the checkerboard an eraser leaves: its squares of 255 and 230, far
# above the picture's tones.
if len(sys.argv) > 9 and sys.argv[9] == "light":
    dark = lambda c: min(c) >= 225
else:
    dark = lambda c: max(c) <= 40
xm = (x0 + x1) // 2
def same(rows):
    off = sum(1 for yy in rows
              if max(abs(a - b) for a, b in zip(rgb(px, xm, yy), rgb(was, xm, yy))) > 12)
    return int(len(rows) > 0 and off <= 0.02 * len(rows))
rows = sum(1 for yy in range(py, py + ph) if dark(rgb(px, xm, yy)))
centre = all(dark(rgb(px, x, y)) for x in (x0, xm, x1))
print(rows, int(centre), same(range(py + 2, y - reach)), same(range(y + reach, py + ph - 2)))
PY

after=$artifacts/big-brush-stroke-after.png
result=""
for _ in $(seq 1 90); do
  shot "$after"
  convert "$after" -depth 8 "ppm:$work/after.ppm"
  result=$(python3 "$work/probe.py" "$work/after.ppm" "$work/before.ppm" "$x0" "$x1" "$y" "$py" "$ph" $((ph * 3 / 10)))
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
[ "$above" = 1 ] && [ "$below" = 1 ] || fail "the picture is no longer as before above or below ($result)"
echo "  the band: $rows of $ph rows black at the drag's middle, the picture as before above and below; on screen ${shown} s after the release"

# The layer's thumbnail in the Layers panel: what changes in the side panel with the stroke (the
# panel shows the layer's row, and nothing else there changes with it).
panel_box() {
  convert \( "$before" -crop 304x$((wh - 130))+$((ww - 304))+90 +repage \) \
    \( "$1" -crop 304x$((wh - 130))+$((ww - 304))+90 +repage \) -compose difference -composite \
    -colorspace gray -threshold 12% -trim -format '%X %Y %w %h' info: 2>/dev/null | sed 's/+//g' |
    awk -v x=$((ww - 304)) '{print $1 + x, $2 + 90, $3, $4}'
}
tw=0
for _ in $(seq 1 40); do
  shot "$work/stroked.png"
  read -r tx ty tw th <<<"$(panel_box "$work/stroked.png")"
  [ "${tw:-0}" -ge 10 ] && [ "${tw:-0}" -lt 120 ] && break
  sleep 0.25
done

# The stroke's step comes in behind the release: ctrl+z takes the whole band away again.
echo "- ctrl+z: the stroke's one step undone, the picture as before along the drag"
xdotool key --clearmodifiers ctrl+z
undone=$artifacts/big-brush-stroke-undone.png
for _ in $(seq 1 40); do
  shot "$undone"
  convert "$undone" -depth 8 "ppm:$work/undone.ppm"
  result=$(python3 "$work/probe.py" "$work/undone.ppm" "$work/before.ppm" "$x0" "$x1" "$y" "$py" "$ph" $((ph * 3 / 10)))
  read -r rows centre above below <<<"$result"
  [ "$rows" = 0 ] && break
  sleep 0.25
done
[ "$rows" = 0 ] || fail "after ctrl+z the band is still there ($result)"

# The layer's thumbnail in the Layers panel follows the undo: from the shot in which the canvas is
# back on, and for a second and a half after it, its middle shows the picture as before the
# stroke, never the band undone (a picture job of the stroke's step that ends after the undo).
echo "- the layer's thumbnail: as before with the canvas, and it stays so"
colour_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
# is_blue COLOUR: COLOUR is the thumbnail's middle as it was before the stroke (within 12 levels).
is_blue() {
  local r g b
  read -r r g b <<<"$1"
  [ $((r > r0 ? r - r0 : r0 - r)) -le 12 ] && [ $((g > g0 ? g - g0 : g0 - g)) -le 12 ] &&
    [ $((b > b0 ? b - b0 : b0 - b)) -le 12 ]
}
[ "${tw:-0}" -ge 10 ] && [ "${tw:-0}" -lt 120 ] ||
  fail "the stroke never showed on a thumbnail in the Layers panel (changed: $tx $ty $tw $th)"
cx=$((tx + tw / 2)) cy=$((ty + th / 2))
read -r r0 g0 b0 <<<"$(colour_at "$before" "$cx" "$cy")"
seen=$(colour_at "$undone" "$cx" "$cy")
is_blue "$seen" || fail "the canvas is back, the thumbnail shows rgb($seen), not rgb($r0 $g0 $b0) as before"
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
echo "  the thumbnail ${tw}x$th at $tx,$ty: as before from the canvas's return on"

# The same stroke again, undone at once after the release, while its step is still being made,
# round after round (under load one round in ten or twenty came out late): the first screen
# that differs along the drag from the one just before the key shows the picture as before
# there and on the thumbnail (the canvas and the panel change in one repaint), never the band
# or a part of it; and the thumbnail never shows the stroke after it.
rounds=6
echo "- the stroke again, ctrl+z at once after the release, $rounds rounds: the first screen the key changes shows the picture as before"
at_once=$artifacts/big-brush-stroke-undone-at-once.png
probe_shot() {
  shot "$1"
  convert "$1" -depth 8 "ppm:$work/probed.ppm"
  python3 "$work/probe.py" "$work/probed.ppm" "$work/before.ppm" "$x0" "$x1" "$y" "$py" "$ph" $((ph * 3 / 10))
}
for round in $(seq 1 $rounds); do
  xdotool mousemove "$x0" "$y" mousedown 1
  for i in $(seq 1 12); do xdotool mousemove $((x0 + (x1 - x0) * i / 12)) "$y"; sleep 0.05; done
  xdotool mouseup 1
  xdotool mousemove $((ww - 2)) $((wh - 2))
  read -r rows0 _ <<<"$(probe_shot "$work/pre-key.png")"
  xdotool key --clearmodifiers ctrl+z
  # Under load the stroke's last dabs can still be on their way to the screen when the key goes
  # out, and the program paints them before it reads the key: a band that grows is that paint
  # (an undo only takes rows away), so the look goes on from it. The first screen with fewer rows
  # is the key's, and it must show none.
  rows=$rows0 grown=""
  for _ in $(seq 1 60); do
    result=$(probe_shot "$at_once")
    read -r rows centre above below <<<"$result"
    if [ "$rows" -gt "$rows0" ]; then
      grown="$grown $rows0>$rows"
      rows0=$rows
      continue
    fi
    [ "$rows" != "$rows0" ] && break
    kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
    sleep 0.1
  done
  [ -z "$grown" ] || echo "  round $round: the band still grew on screen after the key:$grown rows"
  [ "$rows" != "$rows0" ] || fail "round $round: the screen along the drag never changed after ctrl+z ($result)"
  [ "$rows" = 0 ] ||
    fail "round $round: the first screen ctrl+z changed shows $rows rows of the band (before the key $rows0; $result; $at_once)"
  seen=$(colour_at "$at_once" "$cx" "$cy")
  is_blue "$seen" ||
    fail "round $round: with the band gone the thumbnail shows rgb($seen), not rgb($r0 $g0 $b0) ($at_once)"
  [ "$round" = "$rounds" ] || sleep 1
done
thumb_stays_blue "after the at-once undo"
echo "  $rounds rounds: the band and the thumbnail as before in the first screen each ctrl+z changed"
echo "  screenshots: $artifacts/big-brush-stroke-{before,after,undone}.png"
# moves WHAT START UNCHANGED: p50, p99 and max over the drag moves (type 5) answered after line
# START of the record and before the release (type 3; the pointer's move away after it is no
# drag), from the move to its first change on screen, and from the move to the last paint that
# changed the stroke on screen for it (the record's settled time); and how many moves after line
# UNCHANGED of the other file changed nothing on screen (no dab placed, or one on pixels the
# stroke covered already), which have no figures.
moves() {
  local lines
  lines=$(tail -n +$(($2 + 1)) "$record" | awk '$1 == 3 { exit } $1 == 5 { print $2, $3 }')
  [ -n "$lines" ] || { echo "  $1: no drag move answered on screen"; return 1; }
  percentiles() {
    sort -n | awk -v what="$1" '{ v[NR] = $1 } END {
      if (NR == 0) { printf "%s none", what; exit }
      p99 = v[int(NR * 0.99 + 0.999)]; if (p99 == "") p99 = v[NR]
      printf "%s p50 %.1f ms, p99 %.1f ms, max %.1f ms", what, v[int(NR * 0.5 + 0.999)], p99, v[NR]
    }'
  }
  echo "  $1: $(wc -l <<<"$lines") lines for drag moves in the record," \
    "$(awk '{ print $1 }' <<<"$lines" | percentiles "first change");" \
    "$(awk '$2 >= 0 { print $2 }' <<<"$lines" | percentiles "settled")"
  [ -z "${3:-}" ] || echo "  $1: $(tail -n +$(($3 + 1)) "$record.unchanged" 2>/dev/null |
    awk '$1 == 5' | wc -l) drag moves that changed nothing on screen"
}
moves "the 3000 px brush" "$start" "$unchanged_start" || fail "no move of the big stroke was answered on screen"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"

# band NAME Y STEPS PAUSE REACH LOW HIGH [light]: a drag across the picture at Y in STEPS moves
# PAUSE seconds apart leaves a black band along it (with "light", an eraser's: the
# checkerboard), LOW to HIGH of the picture's shown height at the drag's middle, and the picture
# as the shot just before it above and below REACH rows around Y; then the record's p50, p99 and
# max of its moves, printed beside the load: how fast they reach the screen is the input-to-screen
# benchmark's to guard (its rows run beside their baselines), not a threshold here, where the
# machine's load decides it.
band() {
  local name=$1 yb=$2 steps=$3 pause=$4 reach=$5 low=$6 high=$7 mode=${8:-dark}
  local pre=$work/pre-$1.ppm shotfile=$artifacts/big-brush-stroke-$1.png line
  shot "$work/pre-$name.png"
  convert "$work/pre-$name.png" -depth 8 "ppm:$pre"
  start=$(record_lines) unchanged_start=$(unchanged_lines)
  xdotool mousemove "$x0" "$yb" mousedown 1
  for i in $(seq 1 "$steps"); do xdotool mousemove $((x0 + (x1 - x0) * i / steps)) "$yb"; sleep "$pause"; done
  xdotool mouseup 1
  xdotool mousemove $((ww - 2)) $((wh - 2))
  for _ in $(seq 1 60); do
    shot "$shotfile"
    convert "$shotfile" -depth 8 "ppm:$work/banded.ppm"
    result=$(python3 "$work/probe.py" "$work/banded.ppm" "$pre" "$x0" "$x1" "$yb" "$py" "$ph" "$reach" "$mode")
    read -r rows centre above below <<<"$result"
    [ "$centre" = 1 ] && [ "$rows" -gt 3 ] && break
    kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
    sleep 0.5
  done
  read -r rows centre above below <<<"$result"
  [ "$centre" = 1 ] || fail "$name: no band along the drag ($result)"
  python3 -c "import sys; r, h = $rows, $ph; sys.exit(0 if $low * h <= r <= $high * h else 1)" ||
    fail "$name: the band is $rows rows of the picture's $ph, not $low to $high of it ($result)"
  [ "$above" = 1 ] && [ "$below" = 1 ] || fail "$name: the picture is no longer as before above or below the band ($result)"
  echo "  the band: $rows of $ph rows at the drag's middle, the picture as before above and below it; $shotfile"
  sleep 1
  line=$(moves "$name" "$start" "$unchanged_start") || fail "$name: no move was answered on screen"
  echo "$line"
  echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
}

echo "- [ 16 times: a 325 px brush; a slow drag above the band paints a thinner one"
for _ in $(seq 1 16); do xdotool key --clearmodifiers bracketleft; done
sleep 0.5
# An eighth of the picture down, well above the big band (it starts at about a quarter); 325 of
# the picture's 6000 rows: about 5 % of the shown height, its soft edge a little less.
band "small" $((py + ph / 8)) 40 0.03 $((ph / 20)) 0.03 0.08

echo "- e: the eraser at the same 325 px; a drag below the big band erases the picture there"
xdotool key --clearmodifiers e
sleep 0.5
band "eraser-325" $((py + ph * 7 / 8)) 40 0.05 $((ph / 20)) 0.03 0.08 light
echo "- ] 16 times: an eraser of about 3000 pixels; a drag across the middle erases half the picture's height"
for _ in $(seq 1 16); do xdotool key --clearmodifiers bracketright; done
sleep 0.5
band "eraser-3000" "$y" "$moves_big" 0.05 $((ph * 3 / 10)) 0.3 0.62 light
cp "$record" "$artifacts/big-brush-stroke-latency.txt"
echo "  the record: $artifacts/big-brush-stroke-latency.txt"
echo "PASS"
