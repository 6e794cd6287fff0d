#!/usr/bin/env bash
# A big flat picture opened from the command line in the real program under Xvfb, 1200 x 800:
# `lumara big.png`, a 16000 x 16000 PNG whose left half is red and right half green (made here
# with ImageMagick), shows whole at fit within a bounded time of the window opening: a square of
# red and green side by side, the two halves alike, in the canvas. The seconds from the window
# to the log's "opened" and to the first frame are printed. Screenshot in
# test-artifacts/open-big-picture-1200x800.png. While it reads, the first shot after the window opened
# must say "Opening big.png…" (test-artifacts/open-big-picture-opening.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script open-big-picture
for t in Xvfb xdotool convert import python3 tesseract; do command -v $t >/dev/null || fail "$t is missing"; done

# Seconds from the window opening until the whole picture must show: the sanitizer build on a
# loaded machine took 74 s (22 s to the open); before the tiles were made linearly it took
# minutes.
limit=${OPEN_BIG_PICTURE_LIMIT:-150}

pic=$work/big.png
# ImageMagick's own limits stop at 128 megapixels; this picture needs two gigabytes of its cache.
mkdir -p "$work/magick"
cat >"$work/magick/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="3GiB"/>
  <policy domain="resource" name="map" value="3GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="4GiB"/>
</policymap>
XML
MAGICK_CONFIGURE_PATH=$work/magick convert -size 16000x16000 xc:'rgb(200,30,40)' \
  -fill 'rgb(20,160,60)' -draw 'rectangle 8000,0 15999,15999' -depth 8 "PNG24:$pic" ||
  fail "ImageMagick could not make the picture"

# Prints "red_left red_right green_left green_right top bottom" of the picture on the canvas:
# the rows holding at least 100 red and 100 green pixels (the layer thumbnail is smaller), and in
# the middle one of them the runs of each colour; "none" while no such row is shown.
cat >"$work/probe.py" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
red, green = (200, 30, 40), (20, 160, 60)
def near(i, q): return all(abs(px[i + k] - q[k]) <= 2 for k in range(3))
rows = []
for y in range(h):
    r = g = 0
    for x in range(0, w, 2):
        i = (y * w + x) * 3
        if near(i, red): r += 1
        elif near(i, green): g += 1
    if r >= 50 and g >= 50: rows.append(y)
if not rows: print("none"); sys.exit()
y = rows[len(rows) // 2]
reds = [x for x in range(w) if near((y * w + x) * 3, red)]
greens = [x for x in range(w) if near((y * w + x) * 3, green)]
print(min(reds), max(reds), min(greens), max(greens), rows[0], rows[-1])
PY

program_home
start_xvfb 1200x800
start_lumara "$work/editor.err" "$pic"
wait_for "$log" "[DEBUG shell::run] main window open" 60
t0=$(date +%s.%N)
xdotool mousemove 1199 799
# While it decodes, the window says which file it is opening: shots from the window's first
# frame on, read whole (enlarged, grey), until one says "Opening big.png" or the picture is open.
opening=$artifacts/open-big-picture-opening.png
said=""
while [ -z "$said" ] && ! grep -qF "opened $pic" "$log"; do
  python3 -c "import sys; sys.exit(0 if $(date +%s.%N) - $t0 < 30 else 1)" || break
  import -window root "$opening"
  convert "$opening" -resize 200% -colorspace Gray "$work/opening-ocr.png"
  words=$(tesseract "$work/opening-ocr.png" - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
  grep -qE "Opening big\.png" <<<"$words" && said=yes
done
[ -n "$said" ] || fail "while the picture was being read the window did not say \"Opening big.png…\"; OCR read: ${words:-nothing}"
echo "- while reading, the window says: Opening big.png… ($(python3 -c "print(f'{$(date +%s.%N) - $t0:.1f}')") s after the window)"
shot=$artifacts/open-big-picture-1200x800.png
opened="" shown="" box=none
while :; do
  now=$(date +%s.%N)
  [ -z "$opened" ] && grep -qF "opened $pic" "$log" && opened=$(python3 -c "print(f'{$now - $t0:.1f}')")
  kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
  import -window root "$shot"
  convert "$shot" "$work/s.ppm"
  box=$(python3 "$work/probe.py" "$work/s.ppm")
  if [ "$box" != none ]; then
    read -r rl rr gl gr top bottom <<<"$box"
    # Whole: red then green, touching, equal halves, as tall as both are wide.
    rw=$((rr - rl + 1)) gw=$((gr - gl + 1)) tall=$((bottom - top + 1))
    if [ "$gl" -ge "$rr" ] && [ $((gl - rr)) -le 3 ] && [ $((rw - gw)) -le 3 ] && [ $((gw - rw)) -le 3 ] &&
      [ $((tall - rw - gw)) -le 4 ] && [ $((rw + gw - tall)) -le 4 ] && [ "$rw" -ge 100 ]; then
      shown=$(python3 -c "print(f'{$(date +%s.%N) - $t0:.1f}')")
      break
    fi
  fi
  python3 -c "import sys; sys.exit(0 if $now - $t0 < $limit else 1)" ||
    fail "the whole picture was not shown $limit s after the window opened (opened: ${opened:-no}; last: $box)"
  sleep 0.3
done
echo "- opened ${opened:-?} s and shown whole at fit $shown s after the window: red $rl..$rr, green $gl..$gr, rows $top..$bottom"
grep -F "opened $pic" "$log" >/dev/null || fail "the log does not say the picture was opened"
echo "PASS: open_big_picture"
