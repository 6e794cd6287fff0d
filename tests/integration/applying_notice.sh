#!/usr/bin/env bash
# A notice of work in progress ends with the work, in the real program under Xvfb: a photo of
# 6.6 MP opens; ctrl-alt-i, width 6000 typed over the first field and Apply resize it; the
# toast band (the strip above the status bar where "Applying Picture size…" stands while it
# runs); 3.7 s after Apply the status bar reads the new size and the band is as it was before
# the command, long before the toast's own 8 s. Screenshots in test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script applying
start_xvfb 1280x800
program_home
convert -size 3146x2098 gradient:'#3850a0-#a0b8e0' "$files/photo.jpg"
log_level=trace start_lumara "$work/editor.err" "$files/photo.jpg"
wait_for "$log" "[INFO corvel_app::editor] opened $files/photo.jpg" 60
focus_window "Orvane Lumara"
xdotool mousemove 2 798
sleep 1.5

# The band the toast stands in: centred 20 px above the window's bottom edge, at most 560 wide.
band() {
  import -window root "$work/window.png"
  cp "$work/window.png" "$artifacts/$2"
  convert "$work/window.png" -gravity South -crop 560x80+0+12 +repage "$work/$1"
}
differing() { { compare -metric AE -fuzz 3% "$work/$1" "$work/$2" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'; }

band quiet.png applying-before.png
echo "- ctrl-alt-i, 6000 and Return, Apply"
xdotool key --clearmodifiers ctrl+alt+i
wait_for "$log" "[DEBUG editor::sheets] open " 20
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 6000
xdotool key --clearmodifiers Return
sleep 0.5
import -window root "$artifacts/applying-sheet.png"
# Apply is the sheet's one red button below the title bar: its middle, by colour.
read -r ax ay < <(centre_pixels "$artifacts/applying-sheet.png" 1280x700+0+100 "r > 190 and g < 50 and b < 50" |
  awk '{ print $1, $2 + 100 }')
[ -n "${ax:-}" ] || fail "no Apply button on screen"
xdotool mousemove "$ax" "$ay" click 1
xdotool mousemove 2 798
wait_for "$log" "[DEBUG editor::sheets] closed" 10
applied=$(date +%s.%N)
sleep 0.2
band working.png applying-working.png
sleep 3.5
band after.png applying-after.png
after_s=$(awk -v t0="$applied" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", now - t0 }')
size=$(convert "$artifacts/applying-after.png" -crop 200x28+72+772 +repage -scale 300% - | tesseract - - 2>/dev/null | tr -d '\n')
shown=$(differing quiet.png working.png)
left=$(differing quiet.png after.png)
# The work may end before the first shot; the notice's showing is the model tests' to prove.
echo "  0.2 s after Apply the band differed in $shown pixels; ${after_s} s after it in $left"
echo "  the status bar reads \"$size\""
echo "  screenshots: $artifacts/applying-working.png, $artifacts/applying-after.png"
[[ $size == *6000* ]] || fail "the picture was not resized within ${after_s} s (\"$size\")"
awk -v s="$after_s" 'BEGIN { exit !(s < 7.5) }' || fail "the last screenshot came too late (${after_s} s)"
[ "$left" -lt 200 ] || fail "the notice stayed after the work was done ($left pixels, ${after_s} s)"
echo "PASS"
