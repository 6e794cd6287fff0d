#!/usr/bin/env bash
# Remove Background in the real program under Xvfb, with no model installed: `lumara disc.png`
# opens a red disc on white; Select ▸ Remove Background asks "Download the subject finder?"
# (screenshot in test-artifacts/subject-question.png); Cancel lets the edge-colour method mask
# the background (test-artifacts/subject-masked.png); Quick Export as PNG (ctrl-alt-shift-w)
# writes a file whose corners ImageMagick reads as transparent and whose centre as opaque.
# SUBJECT_SCREEN (default 1200x800) and SUBJECT_DARK=1 change the screen and the theme.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script subject
screen=${SUBJECT_SCREEN:-1200x800}
suffix=${SUBJECT_SUFFIX:-}
# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
wait_windows() {
  local deadline=$(( $(date +%s) + $2 ))
  until [ "$(windows)" "$1" "$3" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "window count $(windows), wanted $1 $3"
    sleep 0.2
  done
}

start_xvfb "$screen"
program_home
[ -n "${SUBJECT_DARK:-}" ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 300x200 xc:white -fill red -draw "circle 150,100 150,40" -depth 8 "PNG24:$work/files/disc.png"

echo "- lumara opens a red disc on white; no model is installed"
start_lumara "$work/editor.err" "$work/files/disc.png"
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
[ ! -e "$data/com.orvane.models/subject-isnet" ] || fail "a subject model is installed"
focus_window "Orvane Lumara"
sleep 1.5
window_origin

echo "- Select ▸ Remove Background asks about the subject finder"
before=$(windows)
read -r mx my mw mh <<<"$(rect_of app-menu)"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
# Select is the fifth menu; Remove Background its ninth entry.
xdotool key --clearmodifiers Down Down Down Down Down Right
sleep 0.4
xdotool key --clearmodifiers Down Down Down Down Down Down Down Down
sleep 0.4
import -window root "$artifacts/subject-menu$suffix.png"
xdotool key --clearmodifiers Return
sleep 1.5
import -window root "$artifacts/subject-question$suffix.png"
wait_windows -gt 15 "$before"
echo "  screenshot: $artifacts/subject-question$suffix.png"

echo "- Cancel: the edge colours mask the background"
xdotool key --clearmodifiers Escape
wait_windows -le 10 "$before"
sleep 3
import -window root "$artifacts/subject-masked$suffix.png"
echo "  screenshot: $artifacts/subject-masked$suffix.png"

echo "- Quick Export as PNG writes the masked picture"
before=$(windows)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.5
xdotool key --clearmodifiers ctrl+alt+shift+w
sleep 1.5
import -window root "$artifacts/subject-export$suffix.png"
wait_windows -gt 15 "$before"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/files/out.png"
sleep 0.3
xdotool key --clearmodifiers Return
deadline=$(( $(date +%s) + 20 ))
until [ -s "$work/files/out.png" ] && identify "$work/files/out.png" >/dev/null 2>&1; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no out.png after the export"
  sleep 0.3
done
sleep 0.5
alpha() { convert "$work/files/out.png" -format "%[fx:round(255*p{$1,$2}.a)]" info:; }
for c in "0 0" "299 0" "0 199" "299 199"; do
  a=$(alpha $c)
  [ "$a" = 0 ] || fail "corner $c has alpha $a, not 0"
done
a=$(alpha 150 100)
[ "$a" = 255 ] || fail "the centre has alpha $a, not 255"
echo "  corners alpha 0, centre alpha 255"
echo "PASS"
