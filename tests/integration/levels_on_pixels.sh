#!/usr/bin/env bash
# Levels straight on the pixels of a 24 MP photo-like JPEG carrying an embedded sRGB profile, in
# the real program under Xvfb (1600 x 1000), the canvas keeping its record (LUMARA_INPUT_LATENCY
# names a file that gets a line per answered event: the event's type, the milliseconds to its
# first change on screen and to the settled frame). ctrl-l opens Levels; Tab reaches "As its own
# layer" and space clears it (its box turns from red to light on screen); shift-tab goes back to
# "Darkest input", and after a first step five more shift-right presses raise it: every press is answered on screen and
# settled, the picture beside the sheet darkens, and the figures are printed with the load.
# Apply (Enter) then shows the pixel the settled preview showed, within a level.
# Screenshots in test-artifacts/levels-on-pixels-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script levels-on-pixels LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done
profile=$(srgb_icc)

start_xvfb 1600x1000
program_home
convert -size 6000x4000 gradient:'rgb(40,90,200)-rgb(230,200,60)' \
  -fill 'rgb(200,40,40)' -draw 'rectangle 300,700 1500,2100' \
  -attenuate 0.8 +noise Gaussian -strip -quality 92 "$files/plain.jpg"
# The profile goes in as an APP2 segment after the start marker.
embed_icc_profile "$files/plain.jpg" "$profile" "$files/tagged.jpg"

shot() { import -window root "$artifacts/levels-on-pixels-$1.png"; echo "$artifacts/levels-on-pixels-$1.png"; }
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' '; }
key() { xdotool key --clearmodifiers "$@"; }
sum_of() { read -r r g b <<<"$1"; echo $((r + g + b)); }
# steady_pixel NAME: the pixel at $px,$py once it holds still, the screen shot as NAME. A change
# settles at the level shown and its full-size tiles land a moment behind it (longer on a busy
# machine), which may move the pixel by a level: the reading that stays is the one compared.
steady_pixel() {
  local seen="" now deadline=$(( $(date +%s) + 30 ))
  while :; do
    screen_settled 10
    now=$(pixel_at "$(shot "$1")" $px $py)
    [ -n "$now" ] && [ "$now" = "$seen" ] && break
    seen=$now
    [ "$(date +%s)" -lt "$deadline" ] || fail "the pixel at $px,$py never held still: $now"
    sleep 1
  done
  echo "$now"
}

record=$work/latency.txt
open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $files/tagged.jpg" "$files/tagged.jpg"
sleep 4

echo "- ctrl-l opens Levels; \"As its own layer\" cleared from the keyboard"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 20
sleep 2
opened=$(shot opened)
# The sheet stands in the middle of the window; the picture shows to the left of it.
px=$((gx + 260)) py=$((gy + 500))
before=$(pixel_at "$opened" $px $py)
[ -n "$before" ] || fail "no pixel read at $px,$py"
is_red() { read -r r g b <<<"$1"; [ "$r" -gt 150 ] && [ "$g" -lt 110 ] && [ "$b" -lt 110 ]; }
# The check's box, left of its words.
bx=$((gx + 544)) by=$((gy + 590))
is_red "$(pixel_at "$opened" $bx $by)" || fail "\"As its own layer\" is not shown set at $bx,$by"
for i in 1 2 3 4 5; do key Tab; sleep 0.2; done
key space
sleep 1
for i in 1 2 3 4 5; do key shift+Tab; sleep 0.2; done
sleep 2
cleared=$(shot cleared)
! is_red "$(pixel_at "$cleared" $bx $by)" || fail "\"As its own layer\" is still set"
lines() { [ -f "$record" ] && wc -l <"$record" || echo 0; }

echo "- five shift-right presses on \"Darkest input\", each answered on screen"
# Shift held down throughout. A first step answers the keys pressed so far (an event is answered
# by the next change of the picture); the five after it are the ones measured.
xdotool keydown shift
sleep 0.3
xdotool key Right
sleep 2
start=$(lines)
# Each press waits for its answer before the next: a press sent while the step before is still
# being worked, as on a busy machine, would be answered by the same paint.
for i in 1 2 3 4 5; do
  xdotool key Right
  deadline=$(( $(date +%s) + 20 ))
  until [ "$(lines)" -ge $((start + i)) ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { xdotool keyup shift; shot unanswered >/dev/null; fail "press $i was not answered on screen within 20 s"; }
    sleep 0.05
  done
done
xdotool keyup shift
after=$(steady_pixel stepped)
echo "  the pixel at $px,$py: $before -> $after"
[ "$(sum_of "$after")" -lt "$(sum_of "$before")" ] || fail "the picture did not darken: $before -> $after"
tail -n +$((start + 1)) "$record" | awk '$1 == 6 { printf "  key press: first change %.1f ms, settled %.1f ms\n", $2, $3 }'
tail -n +$((start + 1)) "$record" | awk '$1 == 6 { print $3 }' | sort -n |
  awk '{ s[NR] = $1 } END { if (NR) printf "  settled: median %.1f ms, max %.1f ms (goal 100)\n", s[int((NR + 1) / 2)], s[NR] }'
unsettled=$(tail -n +$((start + 1)) "$record" | awk '$1 == 6 && $3 < 0' | wc -l)
[ "$unsettled" = 0 ] || fail "$unsettled presses never settled"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"

echo "- Apply commits the picture the settled preview showed"
key Return
kept=$(steady_pixel applied)
echo "  the pixel at $px,$py after Apply: $kept"
# Within a level: a preview settled at the level shown is Levels worked on the reduced pixels,
# which rounds apart from the full-size result reduced (the 35 levels the steps moved it would
# show any other picture).
read -r ar ag ab <<<"$after"
read -r kr kg kb <<<"$kept"
for d in $((kr - ar)) $((kg - ag)) $((kb - ab)); do
  [ "${d#-}" -le 1 ] || fail "Apply shows another picture: $after -> $kept"
done
echo "PASS"
