#!/usr/bin/env bash
# The filter sheet's live preview on a big picture in the real program under Xvfb, 1200 x 800:
# `lumara stripes.png` (6000 x 4000, black and white stripes 24 pixels wide, made here with
# ImageMagick) opens at fit; Filter ▸ Blur ▸ Blur by menu keys opens its sheet and End takes the
# radius to 100. While the sheet is open and before the full preview is shown (the program's log
# tells), the stripes left of the sheet are one even grey on screen: the first look worked at
# the shown mip level, long before the full blur of 24 megapixels. Escape closes the sheet and
# the stripes are back, pixel for pixel as before. Then at 100 % (ctrl-1) the same: End, and the
# stripes on screen are one grey before the full preview is shown, the part on screen worked
# first at full resolution; Home takes the radius back to 0 and the stripes show again. The
# seconds from the key to the blurred screen and the record's first change of each key are printed.
# Screenshots in test-artifacts/filter-preview-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script filter-preview
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

program_home
pic=$files/stripes.png
convert -size 48x4000 xc:black -fill white -draw "rectangle 24,0 47,3999" "$work/stripe.png" &&
  convert -size 6000x4000 "tile:$work/stripe.png" -depth 8 "PNG24:$pic" ||
  fail "ImageMagick could not make the picture"

start_xvfb 1200x800
# The canvas's input-to-screen record: a line per answered event (type, ms to the first change).
record=$work/record.txt
open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $pic" "$pic"
sleep 2
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }
shot() { import -window root "$1"; convert "$1" -depth 8 "ppm:${1%.png}.ppm"; }

# Prints "left right spread": the picture's first and last screen column on the row, and the
# spread (largest minus smallest grey) over the columns of the picture left of the sheet, which
# opens over the middle 420 pixels of the window. A fourth argument gives the picture's first
# column instead (a grey picture at 100 % runs into the grey tool bar).
cat >"$work/probe.py" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
y, sheet_left = int(sys.argv[2]), int(sys.argv[3])
grey = lambda x: sum(px[(y * w + x) * 3:(y * w + x) * 3 + 3]) // 3
# The picture: the longest run of columns that are black, white or grey between (the backdrop
# and the panels are tinted blue).
def neutral(x):
    i = (y * w + x) * 3
    r, g, b = px[i], px[i + 1], px[i + 2]
    return max(r, g, b) - min(r, g, b) <= 2
runs, start = [], None
for x in range(w):
    if neutral(x) and start is None: start = x
    if (not neutral(x) or x == w - 1) and start is not None:
        runs.append((start, x - 1)); start = None
left, right = max(runs, key=lambda r: r[1] - r[0]) if runs else (0, 0)
if len(sys.argv) > 4: left = int(sys.argv[4])
# The picture's edge is held by the blur, and a 100 px blur shades it for ~40 screen pixels.
cols = [grey(x) for x in range(left + 60, min(right, sheet_left) - 8)]
print(left, right, (max(cols) - min(cols)) if cols else -1)
PY
# A row through the picture's upper part, above the sheet (the picture fills 190 to 665).
mid=$((gy + 240))
sheet_left=$((gx + 600 - 210))

before=$artifacts/filter-preview-before.png
shot "$before"
read -r left right spread <<<"$(python3 "$work/probe.py" "${before%.png}.ppm" $mid $sheet_left)"
echo "- the picture at fit: columns $left to $right on row $mid, grey spread $spread left of the sheet"
[ $((right - left)) -gt 300 ] || fail "no picture at fit on the canvas ($left $right)"
[ "$spread" -gt 120 ] || fail "the stripes do not show at fit (spread $spread)"

echo "- Filter ▸ Blur ▸ Blur by menu keys; End takes the radius to 100"
read -r mx my mw mh <<<"$(rect_of app-menu)"
[ -n "${mw:-}" ] || fail "the frame logged no layout of app-menu"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
key Down Down Down Down Down Down Right
key Down Down Right Return
# End soon after the sheet opens, with the pointer out of the way of the canvas, then
# screenshots without touching anything until the stripes are gone.
wait_for "$log" "[DEBUG editor::sheets] open 5 Blur" 10
xdotool mousemove $((gx + 1195)) $((gy + 795))
count_of() { grep -cF -- "[DEBUG editor::sheets] $1" "$log" || true; }
# The opening's own full preview lands first, so that what the record gives for End is End's: a
# full preview of the old radius landing after the key would count as its complete frame.
wait_for "$log" "[DEBUG editor::sheets] preview shown" 30
sleep 0.2
# Seconds the sanitizer build on a shared machine may take; a release build takes a fraction
# of one (the benchmarks measure it).
limit=20
# end_until_grey SHOT WHERE [LEFT]: End, then screenshots into SHOT until the stripes left of the
# sheet are one grey; fails unless the first look was shown before the full preview (the log's
# order after the key). Leaves $spread, $shown (seconds from the key), $fulls (the full previews
# shown before the key) and $caught: "before" when a screenshot showed the grey while the full
# preview was not shown yet (the log read after the screenshot: what it says was not shown yet
# was not on it), else "with" (on a loaded machine the full blur can finish between two shots).
end_until_grey() {
  local out=$1 where=$2 looks now_looks now_fulls t0
  looks=$(count_of "first look shown") fulls=$(count_of "preview shown")
  t0=$(date +%s.%N)
  xdotool key --clearmodifiers End
  # Straight to PPM, and no pause between shots: at fit the first look is on screen only while
  # the full blur works, a second or so.
  while :; do
    import -window root -depth 8 "ppm:${out%.png}.ppm"
    read -r _ _ spread <<<"$(python3 "$work/probe.py" "${out%.png}.ppm" $mid $sheet_left ${3:-})"
    now_looks=$(count_of "first look shown") now_fulls=$(count_of "preview shown")
    [ "$spread" -ge 0 ] && [ "$spread" -le 12 ] && break
    kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
    python3 -c "import sys, time; sys.exit(0 if time.time() - $t0 < $limit else 1)" ||
      fail "$where the stripes still show $limit s after the key (grey spread $spread)"
  done
  shown=$(python3 -c "import time; print(f'{time.time() - $t0:.2f}')")
  convert "${out%.png}.ppm" "$out"
  [ "$now_looks" -gt "$looks" ] || fail "$where the blur showed without a first look"
  caught=before
  [ "$now_fulls" -eq "$fulls" ] && return
  caught=with
  # The lines after the key: the newest first look must come before the newest full preview.
  # On a loaded machine the opening's full preview may reach the screen before the program reads
  # the key; its line then comes first.
  local order
  order=$(grep -nE -- "\[DEBUG editor::sheets\] (first look shown|preview shown)" "$log" |
    tail -n +$((looks + fulls + 1)) | sed 's/.*\] //' | tr '\n' ,)
  order=${order#preview shown,}
  case "$order" in
    "first look shown,"*) ;;
    *) fail "$where the full preview came first ($order)" ;;
  esac
}
end_until_grey "$artifacts/filter-preview-blurred.png" "at fit"
echo "  the stripes are one grey (spread $spread) ${shown} s after the key, the sheet open; the first look came first, caught on screen $caught the full preview"
# The seconds above carry the screenshots' own time (a second or more each on a loaded machine);
# the program's record gives the key's first change on screen and the first complete frame after
# it (a frame of a first look never counts as complete): the full-resolution blur on screen.
echo "  End: first change on screen $(awk '$1 == 6 { v = $2; s = $3 } END { printf "%.0f ms, first complete frame (the full result) %.0f ms", v, s }' "$record")"
grep -qF "[DEBUG editor::sheets] dismissed" "$log" && fail "the sheet closed"

echo "- Escape: the sheet closes and the stripes are back"
key Escape
after=$artifacts/filter-preview-after-escape.png
for _ in $(seq 1 60); do
  sleep 0.5
  shot "$after"
  convert "${before%.png}.ppm" -crop 1200x1+0+$mid +repage "ppm:$work/row-before.ppm"
  convert "${after%.png}.ppm" -crop 1200x1+0+$mid +repage "ppm:$work/row-after.ppm"
  cmp -s "$work/row-before.ppm" "$work/row-after.ppm" && break
done
cmp -s "$work/row-before.ppm" "$work/row-after.ppm" ||
  fail "after Escape the row through the picture is not as before"
grep -qF "[DEBUG editor::sheets] dismissed" "$log" || fail "Escape did not close the sheet"
echo "  the row through the picture is as before, pixel for pixel"

echo "- at 100 % (ctrl-1), Blur again and End: the part on screen is one grey before the full preview"
key ctrl+1
sleep 1.5
zoomed=$artifacts/filter-preview-zoomed.png
shot "$zoomed"
read -r left right spread <<<"$(python3 "$work/probe.py" "${zoomed%.png}.ppm" $mid $sheet_left)"
echo "  columns $left to $right, grey spread $spread"
[ "$spread" -gt 120 ] || fail "the stripes do not show at 100 % (spread $spread)"
opened=$(count_of "open 5 Blur") previews=$(count_of "preview shown")
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
key Down Down Down Down Down Down Right
key Down Down Right Return
for _ in $(seq 1 100); do [ "$(count_of "open 5 Blur")" -gt "$opened" ] && break; sleep 0.1; done
[ "$(count_of "open 5 Blur")" -gt "$opened" ] || fail "the Blur sheet did not open again"
xdotool mousemove $((gx + 1195)) $((gy + 795))
for _ in $(seq 1 300); do [ "$(count_of "preview shown")" -gt "$previews" ] && break; sleep 0.1; done
sleep 0.5
end_until_grey "$artifacts/filter-preview-part.png" "at 100 %" "$left"
echo "  the stripes on screen are one grey (spread $spread) ${shown} s after the key; the part came first, caught on screen $caught the full preview"
# Key presses are type 6 in the record.
presses() { [ -f "$record" ] && awk '$1 == 6' "$record" | wc -l || echo 0; }
echo "  End: first change on screen $(awk '$1 == 6 { v = $2 } END { printf "%.0f", v }' "$record") ms"

echo "- Home: the radius back to 0, and the stripes on screen again"
for _ in $(seq 1 100); do [ "$(count_of "preview shown")" -gt "$fulls" ] && break; sleep 0.1; done
sleep 0.5
before_home=$(presses)
xdotool key --clearmodifiers Home
back=$artifacts/filter-preview-radius-0.png
for _ in $(seq 1 50); do
  shot "$back"
  read -r _ _ spread <<<"$(python3 "$work/probe.py" "${back%.png}.ppm" $mid $sheet_left $left)"
  [ "$spread" -gt 120 ] && break
  sleep 0.1
done
[ "$spread" -gt 120 ] || fail "after Home the stripes do not show again (spread $spread)"
for _ in $(seq 1 50); do [ "$(presses)" -gt "$before_home" ] && break; sleep 0.1; done
[ "$(presses)" -gt "$before_home" ] || fail "the record answered no Home press"
echo "  the stripes are back (spread $spread); Home: first change on screen $(awk '$1 == 6 { v = $2 } END { printf "%.0f", v }' "$record") ms"
key Escape
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
echo "  screenshots: $artifacts/filter-preview-{before,blurred,after-escape,zoomed,part,radius-0}.png"
