#!/usr/bin/env bash
# The picture whole on screen where the canvas has to fill its view again, in the real program
# under Xvfb (1600 x 1000), on two 13.7 MP photo-like JPEGs (ramps, noise, hard edges) that carry
# an embedded sRGB profile, as camera photos do, each in a tab of its own:
# - a click back on a tab shows that tab's picture, never the empty canvas or a part of it;
# - Escape out of a Levels preview that darkened the picture, and at once ctrl-m (Curves, the
#   next input): the screen under the next sheet shows the picture as it was, not the dismissed
#   preview's colours, right away and seconds later;
# - View ▸ Turn view right and View ▸ Straighten View (by keys in the application menu): every
#   screen read during the turn and the animation back shows the picture over the canvas's
#   middle, no bare backdrop.
# The screen is read back with import while the pointer stays parked; the canvas's own
# input-to-screen record (LUMARA_INPUT_LATENCY) gives the figures, printed with the load and the
# cores. Screenshots in test-artifacts/refill-on-screen-*. With the argument --openbox the
# program runs under that window manager.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script refill-on-screen LUMARA_INPUT_LATENCY
for t in Xvfb xdotool xwd convert import compare python3; do command -v $t >/dev/null || fail "$t is missing"; done
profile=$(srgb_icc)

start_xvfb 1600x1000
if [ "${1:-}" = --openbox ]; then
  command -v openbox >/dev/null || fail "openbox is missing"
  start_openbox
fi
program_home
picture() {
  photo_jpeg "$work/$1.jpg" 4536x3024 "$2"
  embed_icc_profile "$work/$1.jpg" "$profile" "$files/$1.jpg"
}
picture first 'rgb(40,90,200)-rgb(230,200,60)'
picture second 'rgb(30,160,90)-rgb(120,40,160)'

shot() { import -window root "$artifacts/refill-on-screen-$1.png"; echo "$artifacts/refill-on-screen-$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }
park() { xdotool mousemove --sync 0 0; }
record=$work/latency.txt

log_level=trace open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $files/second.jpg" \
  "$files/first.jpg" "$files/second.jpg"
wait_for "$log" "[INFO corvel_app::editor] opened $files/first.jpg" 90
sleep 5
# A band across the canvas's middle, away from the panels and the window's frame.
box="500x260+$((gx + 350))+$((gy + 330))"
# The picture left of the sheets, which open over the canvas's middle.
side="340x560+$((gx + 140))+$((gy + 200))"
# band SHOT NAME [BOX]: the band (or BOX) of SHOT, cut out as $work/NAME.png.
band() { convert "$1" -crop "${3:-$box}" +repage "$work/$2.png"; echo "$work/$2.png"; }

# grab FILE: the screen as it is, fast (xwd's raw dump, not import's PNG), as FILE.xwd.
grab() { xwd -root -silent >"$1.xwd"; }
# shots NAME N: N screens read one right after another, then made $work/NAME-1.png…; leaves in
# $read_ms the milliseconds from $t0 (in ns, set by the caller just before the input) to the end
# of the last read.
shots() {
  local i
  for i in $(seq 1 "$2"); do grab "$work/$1-$i"; done
  read_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  for i in $(seq 1 "$2"); do convert "xwd:$work/$1-$i.xwd" -strip "$work/$1-$i.png"; done
}
# first_changed NAME OLD_BAND: screenshots one after another until the band differs from
# OLD_BAND (failing after 8 s); prints the band of that first changed screen, which is kept as
# refill-on-screen-NAME-now, and leaves in $work/NAME-seen how many milliseconds after $t0 (set
# by the caller, in ns, just before the input) that screen was read, and in how many reads.
first_changed() {
  local deadline=$(( $(date +%s) + 8 )) now n=0 at
  while :; do
    grab "$work/watch"
    at=$(date +%s%N)
    convert "xwd:$work/watch.xwd" -strip "$work/watch.png"
    n=$((n + 1))
    now=$(band "$work/watch.png" "$1-now")
    [ "$(bands_differ "$now" "$2")" = 0 ] || break
    [ "$(date +%s)" -lt "$deadline" ] || fail "$1: the screen did not change"
  done
  echo "$(( (at - t0) / 1000000 )) $n" >"$work/$1-seen"
  cp "$work/watch.png" "$artifacts/refill-on-screen-$1-now.png"
  echo "$now"
}
# seen NAME WHAT: the screen's own figure for WHAT, from first_changed NAME.
seen() {
  read -r ms n <"$work/$1-seen"
  echo "  $2: changed on screen within $ms ms of the input (read back $n times until then)"
}

echo "- back to a tab: its first changed screen is its whole picture"
shown_band=$(band "$(shot shown)" shown)
# The tab strip under the title bar: the tab opened last is shown, at the right end. The left
# one is shown and left to settle, then the right one is switched back to.
xdotool mousemove --sync $((gx + 45)) $((gy + 59)) click 1
park
sleep 4
left_band=$(band "$(shot left)" left)
[ "$(bands_differ "$left_band" "$shown_band")" != 0 ] || fail "the left tab did not show"
xdotool mousemove --sync $((gx + 340)) $((gy + 59))
sleep 0.3
start=$(record_lines)
t0=$(date +%s%N)
xdotool click 1
now=$(first_changed switch "$left_band")
d=$(bands_differ "$now" "$shown_band")
echo "  pixels of the first changed band that are not the tab's picture: $d"
[ "$d" = 0 ] || fail "the first screen after the switch was not the whole picture ($d pixels)"
record_figure "$start" "tab switch"
first_paint_whole "tab switch"
park
sleep 2

echo "- Escape out of a Levels preview, then ctrl-m: the next sheet opens over the picture as it was"
before_band=$(band "$(shot before-levels)" before-levels "$side")
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 20
sleep 1
for _ in 1 2 3 4 5 6; do key shift+Right; sleep 0.3; done
sleep 4
dark_band=$(band "$(shot levels)" levels "$side")
[ "$(bands_differ "$dark_band" "$before_band")" != 0 ] || fail "the Levels preview changed nothing"
start=$(record_lines)
m=$(grep -cF "[DEBUG editor::sheets] open 3 Curves" "$log" || true)
key Escape
key ctrl+m
# From the moment the next sheet is open, and seconds later.
deadline=$(( $(date +%s) + 10 ))
until [ "$(grep -cF "[DEBUG editor::sheets] open 3 Curves" "$log" || true)" -gt "$m" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "ctrl-m opened no Curves sheet after Escape"
  sleep 0.05
done
shots next-sheet 3
sleep 3
shots next-sheet-later 1
for s in "$work"/next-sheet-1.png "$work"/next-sheet-3.png "$work"/next-sheet-later-1.png; do
  d=$(bands_differ "$(band "$s" probe "$side")" "$before_band")
  echo "  $(basename "$s" .png): pixels left of the sheet that are not the picture as it was: $d"
  cp "$s" "$artifacts/refill-on-screen-$(basename "$s")"
  [ "$d" = 0 ] || fail "the dismissed preview is still on screen under the next sheet ($(basename "$s"): $d pixels)"
done
record_figure "$start" "Escape"
first_paint_whole "Escape"
key Escape
sleep 3

# view_menu_item DOWNS: the application menu, View (its seventh entry) and the entry DOWNS below
# the first (Zoom In), by keys, each menu's keys once the log says it is shown; the pointer is
# parked as soon as the menu button is clicked.
menus_shown() { grep -cF "[DEBUG ui::components] menu opaque" "$log" || true; }
wait_menus() {
  local deadline=$(( $(date +%s) + 10 ))
  until [ "$(menus_shown)" -ge "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no menu shown"
    sleep 0.1
  done
  sleep 0.3
}
view_menu_item() {
  local mx my mw mh m
  m=$(menus_shown)
  read -r mx my mw mh <<<"$(rect_of app-menu)"
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  park
  wait_menus $((m + 1))
  key Down Down Down Down Down Down Down Right
  wait_menus $((m + 2))
  for _ in $(seq 1 "$1"); do key Down; done
  sleep 0.3
}
# backdrop_in SHOT: how many pixels of the band of SHOT have the backdrop's very colour (a photo's
# noise gives few; a bare backdrop gives a field of them).
backdrop_in() {
  convert "$1" -crop "$box" +repage -strip -type TrueColor -depth 8 ppm:"$work/probe.ppm" || fail "could not read $1"
  python3 - "$work/probe.ppm" $backdrop <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
c = tuple(int(v) for v in sys.argv[2:5])
print(sum(1 for i in range(0, w * h * 3, 3) if (px[i], px[i + 1], px[i + 2]) == c))
PY
}
# no_backdrop NAME SHOT…: fails when a SHOT's band shows the bare backdrop (over 1 % of it).
no_backdrop() {
  local name=$1 s n
  shift
  for s in "$@"; do
    n=$(backdrop_in "$s")
    echo "  $name $(basename "$s" .png): backdrop pixels in the band: $n"
    case $s in "$work"/*) cp "$s" "$artifacts/refill-on-screen-$(basename "$s")" ;; esac
    [ "$n" -le $((470 * 260 / 100)) ] || fail "$name: the canvas's middle showed the bare backdrop ($n pixels)"
  done
}

echo "- View ▸ Turn view right and View ▸ Straighten View: the picture whole over the canvas's middle"
# The band from here on starts right of the View menu, whose closing is no change of the view.
box="470x260+$((gx + 440))+$((gy + 330))"
straight=$(shot straight)
# The backdrop's colour: the canvas above the picture, which at fit leaves a strip there.
read -r br bg bb < <(convert "$straight" -crop "1x1+$((gx + 600))+$((gy + 120))" -depth 8 txt:- |
  tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',()' '   ')
backdrop="$br $bg $bb"
echo "  the backdrop: rgb($br,$bg,$bb)"
[ "$(backdrop_in "$straight")" -le 2 ] || fail "the band of the straight view is not inside the picture"
straight_band=$(band "$straight" straight)
start=$(record_lines)
view_menu_item 5
t0=$(date +%s%N)
key Return
now=$(first_changed turn "$straight_band")
shots turn 3
no_backdrop turn "$artifacts/refill-on-screen-turn-now.png" "$work"/turn-{1,2,3}.png
seen turn "Turn view right"
# The menu's keys change nothing on screen (counted apart): Return's line is the last one.
record_figure "$start" "Turn view right (Return)" last
sleep 3
turned=$(shot turned)
no_backdrop turned "$turned"
turned_band=$(band "$turned" turned)
[ "$(bands_differ "$turned_band" "$straight_band")" != 0 ] || fail "the view did not turn"
start=$(record_lines)
view_menu_item 6
t0=$(date +%s%N)
key Return
shots straighten 8
echo "  eight screens read in the $read_ms ms after the input"
no_backdrop straighten "$work"/straighten-{1,2,3,4,5,6,7,8}.png
moving=0
for s in "$work"/straighten-{1,2,3,4,5,6,7,8}.png; do
  [ "$(bands_differ "$(band "$s" probe)" "$turned_band")" = 0 ] ||
    [ "$(bands_differ "$(band "$s" probe)" "$straight_band")" = 0 ] || moving=$((moving + 1))
done
echo "  screens read between the turned view and the straight one: $moving of 8"
# Settled is the last paint that changed the screen: the straightening at rest, whole.
record_figure "$start" "Straighten View (Return)" last
sleep 3
back_band=$(band "$(shot straightened)" straightened)
d=$(bands_differ "$back_band" "$straight_band")
[ "$d" = 0 ] || fail "Straighten View did not give the straight picture back ($d pixels differ)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
echo "PASS"
