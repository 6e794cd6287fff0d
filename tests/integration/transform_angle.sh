#!/usr/bin/env bash
# A typed transform angle and a turned view, in the real program under Xvfb (1600 x 1000) on a
# 6.6 MP photo-like picture (a ramp, noise and a red bar across its middle):
# - ctrl+T, a click on the options bar's angle field, 30 and Enter: right after Enter the screen
#   is read back again and again (import) until the bar has left the row where it lay; that
#   first turned screen has no empty part, and the settled one shows the bar turned too. The input-to-screen record (LUMARA_INPUT_LATENCY) gives Enter's first change
#   and settled paint; Escape then brings the bar back level.
# - ctrl+T, -30, Enter and, as soon as the bar has turned, Escape and Enter (Apply): the window
#   answers within 1 s (the options bar drops the transform's fields), the turned look stays
#   meanwhile, the layer lands turned, and an undo brings the bar back.
# - the view turned by the Hand tool's turn buttons, right (22.5 degrees) and left again: the
#   first changed screen already has the whole picture, as settled, with no empty part.
# Figures are printed with the load and cores. Screenshots in test-artifacts/transform-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script transform LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import compare; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1600x1000
program_home
printf '%s\n' '{"advanced": true}' >"$data/com.orvane.corvel/preferences.json"
convert -size 3136x2104 gradient:'rgb(60,110,190)-rgb(210,200,90)' \
  -fill 'rgb(230,20,20)' -draw 'rectangle 200,1000 2936,1104' \
  -fill 'rgb(20,20,20)' -draw 'circle 700,500 700,800' \
  -attenuate 0.6 +noise Gaussian -strip -quality 92 "$files/photo.jpg"

shot() { import -window root "$artifacts/transform-$1.png"; echo "$artifacts/transform-$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }
park() { xdotool mousemove --sync 0 0; }
record=$work/latency.txt
lines() { [ -f "$record" ] && wc -l <"$record" || echo 0; }

log_level=trace open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $files/photo.jpg" "$files/photo.jpg"
sleep 4
# The middle of the canvas, away from the panels: the column at gx + 600, and on it the middle
# of the level red bar.
mid_x=$((gx + 600))
mid_y=$(convert "$(shot opened)" -crop "1x800+$mid_x+$((gy + 120))" +repage -depth 8 txt:- |
  sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
  awk -v top=$((gy + 120)) '$2 > 170 && $3 < 90 && $4 < 90 { s += $1; n++ }
    END { if (n) printf "%d\n", top + s / n }')
[ -n "$mid_y" ] || fail "no red bar on the canvas"
# The row where the level bar crosses the canvas: 400 screen pixels of it around the middle.
row="400x3+$((mid_x - 200))+$((mid_y - 1))"
# How many pixels of the row in SHOT are the bar's red.
red_in_row() {
  convert "$1" -crop "$row" +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 > 170 && $2 < 90 && $3 < 90 { n++ } END { print n + 0 }'
}
band="600x400+$((mid_x - 300))+$((mid_y - 200))"
cut_band() { convert "$1" -crop "$band" +repage "$work/$2.png"; echo "$work/$2.png"; }
# How many pixels of the middle 400 x 240 in SHOT lie in a flat area (their 5 x 5 neighbourhood
# without the picture's noise, all through a 9 x 9 square round them): the backdrop or an empty tile
# where the picture should be. The picture, turned by up to 30 degrees about the middle, covers it
# whole. The noise, new each run and averaged down at fit, leaves a few flat specks of its own, a
# few pixels across (23 pixels in one run); the square leaves those out, and a gap 13 pixels wide
# still counts.
flat_in_band() {
  convert "$1" -crop "400x240+$((mid_x - 200))+$((mid_y - 120))" +repage -colorspace gray -statistic StandardDeviation 5x5 \
    -threshold 0.4% -negate -morphology Erode Square:4 -format '%[fx:round(mean*w*h)]' info:
}
differ() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
# The record's line for the event after line $1: "  WHAT: first change F ms, settled S ms".
figure() {
  [ -f "$record" ] || { echo "  $2: no input-to-screen record"; return 0; }
  local deadline=$(( $(date +%s) + 15 )) line
  until [ "$(lines)" -gt "$1" ]; do [ "$(date +%s)" -lt "$deadline" ] || break; sleep 0.1; done
  # The keys typed before it (the angle's digits) changed nothing and are answered with it,
  # each on a line of its own before its one: its line is the last.
  sleep 1
  line=$(tail -n +$(($1 + 1)) "$record" | tail -1)
  [ -n "$line" ] || fail "$2 was not answered on screen"
  awk -v what="$2" '{ printf "  %s: first change %.1f ms, settled %.1f ms\n", what, $2, $3 }' <<<"$line"
}
# first_change NAME OLD_BAND: the first screen whose band differs from OLD_BAND, read again and
# again from right after the input (failing after 8 s), kept as transform-NAME-now.png.
first_change() {
  local deadline=$(( $(date +%s) + 8 )) i=0
  while :; do
    import -window root "$work/watch.png"
    [ "$(differ "$(cut_band "$work/watch.png" watch-band)" "$2")" = 0 ] || break
    [ "$(date +%s)" -lt "$deadline" ] || fail "$1: the screen did not change"
    i=$((i + 1))
  done
  cp "$work/watch.png" "$artifacts/transform-$1-now.png"
  echo "  screens read before the change: $i"
}

echo "- a typed angle turns the layer's content on the canvas at once"
level=$(shot level)
red_level=$(red_in_row "$level")
[ "$red_level" -gt 300 ] || fail "the level bar is not where it should be ($red_level red pixels)"
level_band=$(cut_band "$level" level-band)
key ctrl+t
wait_for "$log" "] control tangle " 10
sleep 1
read -r ax ay < <(centre_of tangle)
xdotool mousemove --sync "$ax" "$ay" click 1
sleep 0.3
key ctrl+a
xdotool type --delay 30 30
park
sleep 0.5
start=$(lines)
key Return
# The box turns at once; the screens are read until the bar has left its row. A window that
# warps the whole layer before it paints again is frozen for seconds: 3 s is far beyond a look
# at the shown level even on a loaded machine.
t0=$(date +%s%N) i=0
while :; do
  import -window root "$work/watch.png"
  red_now=$(red_in_row "$work/watch.png")
  [ "$red_now" -ge $((red_level / 3)) ] || break
  [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 3000 ] || fail "the bar did not turn within 3 s"
  i=$((i + 1))
done
cp "$work/watch.png" "$artifacts/transform-angle-now.png"
echo "  red pixels on the bar's row: $red_level level, $red_now in the first turned screen ($i read before it)"
e=$(flat_in_band "$artifacts/transform-angle-now.png")
[ "$e" -lt 20 ] || fail "the first turned screen has flat, empty parts ($e pixels)"
sleep 4
red_settled=$(red_in_row "$(shot angle-settled)")
echo "  settled: $red_settled"
[ "$red_settled" -lt $((red_level / 3)) ] || fail "the settled screen does not show the bar turned"
figure "$start" "typed angle (Enter)"
# The first Escape leaves the angle field, the second the transform.
key Escape
sleep 0.5
key Escape
sleep 3
[ "$(red_in_row "$(shot escaped)")" -gt $((red_level * 2 / 3)) ] || fail "Escape did not bring the bar back"

echo "- Apply right after a typed angle answers at once and lands the turned layer"
key ctrl+t
sleep 1
read -r ax ay < <(centre_of tangle)
xdotool mousemove --sync "$ax" "$ay" click 1
sleep 0.3
key ctrl+a
xdotool type --delay 30 -- -30
park
sleep 0.5
key Return
t0=$(date +%s%N)
while [ "$(red_in_row "$(shot apply-look)")" -ge $((red_level / 3)) ]; do
  [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 3000 ] || fail "the bar did not turn within 3 s before Apply"
done
# Escape leaves the angle field for the canvas, whose Enter applies. The angle field, as it
# shows before Enter: the options bar drops it once the window has taken the Apply. A window
# that warps the whole layer first is frozen for seconds.
key Escape
read -r px py < <(centre_of tangle)
field="60x20+$((px - 30))+$((py - 10))"
import -window root "$work/before.png"
convert "$work/before.png" -crop "$field" +repage "$work/apply-before.png"
key Return
t0=$(date +%s%N)
while :; do
  import -window root "$work/watch.png"
  convert "$work/watch.png" -crop "$field" +repage "$work/apply-now.png"
  [ "$(differ "$work/apply-now.png" "$work/apply-before.png")" = 0 ] || break
  [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 1000 ] || fail "the window did not answer Apply within 1 s"
done
cp "$work/watch.png" "$artifacts/transform-apply-now.png"
echo "  Apply answered in $(( ($(date +%s%N) - t0) / 1000000 )) ms (screens read back included)"
[ "$(red_in_row "$artifacts/transform-apply-now.png")" -lt $((red_level / 3)) ] ||
  fail "the turned look left the screen after Apply"
sleep 6
[ "$(red_in_row "$(shot applied)")" -lt $((red_level / 3)) ] || fail "the applied layer is not turned"
key ctrl+z
sleep 3
[ "$(red_in_row "$(shot apply-undone)")" -gt $((red_level * 2 / 3)) ] || fail "undo did not bring the bar back"

echo "- a turned view and the view turned back show the whole picture at once"
key h
sleep 0.5
# turn_view NAME BUTTON OLD_BAND: a click on the turn button BUTTON; the first changed screen
# must be the settled one, with no empty part; leaves the settled band in $settled_band.
turn_view() {
  local x y d e
  read -r x y < <(centre_of "$2")
  xdotool mousemove --sync "$x" "$y" click 1
  park
  first_change "$1" "$3"
  sleep 4
  settled_band=$(cut_band "$(shot "$1-settled")" "$1-settled")
  d=$(differ "$(cut_band "$artifacts/transform-$1-now.png" "$1-now")" "$settled_band")
  echo "  pixels of the first $1 band that differ from the settled one: $d"
  [ "$d" = 0 ] || fail "the first $1 screen was not the whole picture ($d pixels differ)"
  e=$(flat_in_band "$artifacts/transform-$1-now.png")
  [ "$e" -lt 20 ] || fail "the first $1 screen has flat, empty parts ($e pixels)"
}
turn_view turn rotate-right "$level_band"
[ "$(red_in_row "$artifacts/transform-turn-settled.png")" -lt $((red_level / 3)) ] ||
  fail "the view did not turn"
turn_view straighten rotate-left "$settled_band"
[ "$(red_in_row "$artifacts/transform-straighten-settled.png")" -gt $((red_level * 2 / 3)) ] ||
  fail "the view did not turn back"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
echo "PASS"
