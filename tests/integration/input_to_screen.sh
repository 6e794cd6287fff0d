#!/usr/bin/env bash
# From input to screen in the real program under Xvfb (1600 x 1000), the canvas keeping its
# record (LUMARA_INPUT_LATENCY names a file that gets a line per answered event: the event's
# type, the milliseconds to the first paint that shows a change it caused and to the last paint
# that changed the screen for it; events that changed nothing go to a file beside). A 24 MP
# photo-like JPEG (ramps, noise, hard edges) is opened twice, once as it is and once carrying an
# embedded sRGB profile, as camera JPEGs do: the canvas shows both with the same pixels (the
# screen read back by import). On the profiled one ctrl-l opens Levels and five shift-right
# presses raise "Darkest input": the presses are answered on screen (lines in the record), the
# picture darkens, and the figures are printed. Then a click on the layer's opacity slider and
# five Left presses: each press answered on screen, the whole band of the picture changed with
# them (the click's release, and the click itself where it lands on the value shown, change
# nothing and are counted apart).
# Both the Levels steps (its own layer) and the opacity steps change the picture over the pixels
# shown before at the level the view shows, the full-size tiles coming behind: how many changed
# the screen again after the paint that first showed them is printed.
# Screenshots in test-artifacts/input-to-screen-*.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script input-to-screen LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import compare; do command -v $t >/dev/null || fail "$t is missing"; done
profile=$(srgb_icc)

start_xvfb 1600x1000
program_home
# Ramps across and down, noise, and a grid of hard edges; the profiled copy has the same pixels.
convert -size 6000x4000 gradient:'rgb(40,90,200)-rgb(230,200,60)' \
  -fill 'rgb(200,40,40)' -draw 'rectangle 900,700 2300,2100' \
  -fill 'rgb(25,25,25)' -draw 'circle 4100,2600 4100,3400' \
  -fill 'rgb(240,240,235)' -draw 'rectangle 300,3000 5700,3150' \
  -attenuate 0.8 +noise Gaussian -strip -quality 92 "$files/plain.jpg"
# The profile goes in as an APP2 segment after the start marker, so the compressed pixels stay
# the very bytes of the plain copy (a re-encoding would change them).
embed_icc_profile "$files/plain.jpg" "$profile" "$files/tagged.jpg"
identify -format '%[profile:icc]\n' "$files/tagged.jpg" 2>/dev/null | grep -q . ||
  identify -verbose "$files/tagged.jpg" | grep -qi "icc" || fail "the tagged copy carries no profile"

shot() { import -window root "$artifacts/input-to-screen-$1.png"; echo "$artifacts/input-to-screen-$1.png"; }
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' '; }
key() { xdotool key --clearmodifiers "$@"; }

# open_shown NAME: the program on $files/NAME, its canvas drawn and settled; leaves $gx $gy.
open_shown() {
  [ -f "$log" ] && : >"$log"
  # The inspector places its controls in trace lines (the opacity slider is clicked by them).
  record=$work/latency-$1.txt log_level=trace open_on_screen "$work/editor-$1.err" \
    "[INFO corvel_app::editor] opened $files/$1.jpg" "$files/$1.jpg"
  sleep 4
}

echo "- the plain JPEG and the one with its sRGB profile show the same pixels"
open_shown plain
plain_shot=$(shot plain)
# The program alone ends; the X server stays.
kill -KILL "$lumara_pid" 2>/dev/null || true
wait "$lumara_pid" 2>/dev/null || true
open_shown tagged
tagged_shot=$(shot tagged)
# The canvas away from the panels and the window's frame: a band across its middle.
box="600x300+$((gx + 300))+$((gy + 250))"
convert "$plain_shot" -crop "$box" +repage "$work/a.png"
convert "$tagged_shot" -crop "$box" +repage "$work/b.png"
differ=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
echo "  pixels that differ: $differ"
[ "${differ%% *}" = 0 ] || fail "the profiled picture shows other pixels ($differ of $box)"
px=$((gx + 320)) py=$((gy + 270))
before=$(pixel_at "$tagged_shot" $px $py)
[ "$before" != "" ] || fail "no pixel read at $px,$py"

echo "- ctrl-l opens Levels on the profiled photo; five shift-right presses, answered on screen"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 20
sleep 2
record=$work/latency-tagged.txt
lines() { [ -f "$record" ] && wc -l <"$record" || echo 0; }
start=$(lines)
unchanged_start=$(unchanged_lines)
echo "  lines in the record before: $start"
for i in 1 2 3 4 5; do
  key shift+Right
  sleep 0.5
done
# answered COUNT NAME WHAT: waits until COUNT lines are in the record, else fails with a
# screenshot NAME and WHAT went unanswered; then gives the screen a second to settle.
answered() {
  local deadline=$(( $(date +%s) + 20 ))
  until [ "$(lines)" -ge "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { shot "$2" >/dev/null; fail "$3 not answered on screen"; }
    sleep 0.1
  done
  sleep 1
}
answered $((start + 1)) unanswered "no press was"
after_shot=$(shot levels)
after=$(pixel_at "$after_shot" $px $py)
echo "  the pixel at $px,$py: $before -> $after"
read -r r0 g0 b0 <<<"$before"
read -r r1 g1 b1 <<<"$after"
[ $((r1 + g1 + b1)) -lt $((r0 + g0 + b0)) ] || fail "the picture did not darken: $before -> $after"
# Key presses (type 6): the first change and the settled frame, in milliseconds.
tail -n +$((start + 1)) "$record" | awk '$1 == 6 { printf "  key press: first change %.1f ms, settled %.1f ms\n", $2, $3 }'
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
# settled_at_first FROM WHAT: how many presses or clicks in the record after line FROM changed
# the screen again after the paint that first showed them (a change over the pixels shown before
# is drawn at the level the view shows, its full-size tiles following behind: where those look
# different, the record's settled comes with them), and the latest settled among them. Each
# press's screen ends where the next press changes the picture, so it is the last one that can
# show the full-size tiles.
settled_at_first() {
  tail -n +$(($1 + 1)) "$record" | awk -v what="$2" '($1 == 2 || $1 == 6) && $3 != $2 { n++; if ($3 > m) m = $3 }
    END { printf "  %s: %d changed the screen again after their first paint%s\n", what, n, n ? sprintf(" (settled up to %.1f ms)", m) : "" }'
}
settled_at_first "$start" "Levels steps (as its own layer)"
key Escape
sleep 2

echo "- the layer's opacity: a click on its slider and five Left presses, answered on screen"
read -r ox oy < <(centre_of layer-opacity)
before_shot=$(shot opacity-before)
before=$(pixel_at "$before_shot" $px $py)
start=$(lines)
unchanged_start=$(unchanged_lines)
xdotool mousemove --sync "$ox" "$oy"
sleep 0.2
xdotool click 1
sleep 0.5
for i in 1 2 3 4 5; do
  key Left
  sleep 0.5
done
answered $((start + 5)) opacity-unanswered "the opacity steps were not all"
after_shot=$(shot opacity)
after=$(pixel_at "$after_shot" $px $py)
echo "  the pixel at $px,$py: $before -> $after"
[ "$after" != "$before" ] || fail "the picture did not change with its opacity: $before"
# The screen settles on the picture the whole layer gives at that opacity: the band checked
# against the profiled photo before is now lighter or darker throughout, not in patches.
convert "$after_shot" -crop "$box" +repage "$work/c.png"
changed=$(compare -metric AE -fuzz 1% "$work/b.png" "$work/c.png" null: 2>&1 || true)
echo "  pixels of the band that changed: $changed of $((600 * 300))"
[ "${changed%% *}" -gt $((600 * 300 * 9 / 10)) ] || fail "only $changed pixels of the band changed"
tail -n +$((start + 1)) "$record" |
  awk '$1 == 2 || $1 == 6 { printf "  %s: first change %.1f ms, settled %.1f ms\n", ($1 == 2 ? "click" : "key press"), $2, $3 }'
record_unchanged "$unchanged_start" "a click on the slider and five Left presses"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
settled_at_first "$start" "opacity steps"
echo "PASS"
