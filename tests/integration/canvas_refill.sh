#!/usr/bin/env bash
# The picture whole at once, in the real program under Xvfb (1600 x 1000) on two 13.7 MP
# photo-like pictures (ramps, noise, hard edges), each in a tab of its own: a click on the first
# tab, and Escape out of a Levels preview that darkened the picture. Right after each, the screen is read back at once (import): the
# canvas already shows the picture it settles on, not the backdrop, a part of it or the dismissed
# preview. The canvas keeps its input-to-screen record (LUMARA_INPUT_LATENCY), whose figures are
# printed with the load. Screenshots in test-artifacts/refill-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script refill LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import compare; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1600x1000
program_home
picture() {
  convert -size 4536x3024 gradient:"$2" \
    -fill 'rgb(200,40,40)' -draw 'rectangle 700,500 1900,1700' \
    -fill 'rgb(25,25,25)' -draw 'circle 3200,2000 3200,2600' \
    -fill 'rgb(240,240,235)' -draw 'rectangle 300,2300 4200,2420' \
    -attenuate 0.8 +noise Gaussian -strip -quality 92 "$files/$1.jpg"
}
picture first 'rgb(40,90,200)-rgb(230,200,60)'
picture second 'rgb(30,160,90)-rgb(120,40,160)'

shot() { import -window root "$artifacts/refill-$1.png"; echo "$artifacts/refill-$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }
park() { xdotool mousemove --sync 0 0; }
record=$work/latency.txt
lines() { [ -f "$record" ] && wc -l <"$record" || echo 0; }

log_level=trace open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $files/second.jpg" \
  "$files/first.jpg" "$files/second.jpg"
sleep 5
# A band across the canvas's middle, away from the panels and the window's frame.
box="500x260+$((gx + 350))+$((gy + 330))"
band() { convert "$1" -crop "$box" +repage "$work/$2.png"; echo "$work/$2.png"; }
differ() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
# What the event arriving after line $1 of the record took to show and to settle; with a third
# argument the first paint that showed its change must have been the settled one (no part of
# the picture missing or old in it).
figure() {
  [ -f "$record" ] || { echo "  $2: no input-to-screen record"; return 0; }
  local deadline=$(( $(date +%s) + 15 )) line
  until [ "$(lines)" -gt "$1" ]; do [ "$(date +%s)" -lt "$deadline" ] || break; sleep 0.1; done
  line=$(tail -n +$(($1 + 1)) "$record" | head -1)
  [ -n "$line" ] || fail "$2 was not answered on screen"
  awk -v what="$2" '{ printf "  %s: first change %.1f ms, settled %.1f ms\n", what, $2, $3 }' <<<"$line"
  if [ -n "${3:-}" ]; then
    awk '{ exit !($2 == $3) }' <<<"$line" || fail "$2: the first paint that showed it was not whole ($line)"
  fi
}
# watch NAME OLD_BAND: shoots the screen again and again right after an input until the band
# differs from OLD_BAND (failing after 8 s); that first changed screen is refill-NAME-now. Then,
# settled, the same band: the first changed screen must already show it whole.
watch() {
  local deadline=$(( $(date +%s) + 8 )) i=0 now settled d
  while :; do
    import -window root "$work/watch.png"
    now=$(band "$work/watch.png" "$1-now")
    [ "$(differ "$now" "$2")" = 0 ] || break
    [ "$(date +%s)" -lt "$deadline" ] || fail "$1: the screen did not change"
    i=$((i + 1))
  done
  cp "$work/watch.png" "$artifacts/refill-$1-now.png"
  sleep 4
  settled=$(band "$(shot "$1-settled")" "$1-settled")
  d=$(differ "$now" "$settled")
  echo "  shots before the change: $i; pixels of the first changed band that differ from the settled one: $d"
  cp "$record" "$work/record-$1.txt" 2>/dev/null || true
  [ "$d" = 0 ] || fail "$1: the first changed screen was not the whole picture ($d pixels differ)"
}

echo "- back to a tab: the first paint already has its picture"
wait_for "$log" "[INFO corvel_app::editor] opened $files/first.jpg" 90
sleep 3
shown_band=$(band "$(shot shown)" shown)
# The tab strip under the title bar: the tab opened last is shown, at the right end. The left
# one is shown and left to settle, then the right one is switched back to.
xdotool mousemove --sync $((gx + 45)) $((gy + 59)) click 1
park
sleep 4
left_band=$(band "$(shot left)" left)
[ "$(differ "$left_band" "$shown_band")" != 0 ] || fail "the left tab did not show"
xdotool mousemove --sync $((gx + 340)) $((gy + 59))
sleep 0.3
start=$(lines)
xdotool click 1
watch switch "$left_band"
[ "$(differ "$work/switch-settled.png" "$shown_band")" = 0 ] || fail "not the right tab's picture"
figure "$start" "tab switch" whole
park

echo "- Escape out of a Levels preview: the dismissed preview is gone at once"
before_band=$(band "$(shot before-levels)" before-levels)
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 20
sleep 1
for i in 1 2 3 4 5 6; do key shift+Right; sleep 0.3; done
sleep 4
dark_band=$(band "$(shot levels)" levels)
[ "$(differ "$dark_band" "$before_band")" != 0 ] || fail "the Levels preview changed nothing"
start=$(lines)
key Escape
watch escape "$dark_band"
[ "$(differ "$work/escape-settled.png" "$before_band")" = 0 ] || fail "Escape left the preview shown"
figure "$start" "Escape" whole
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
echo "PASS"
