#!/usr/bin/env bash
# A toast belongs to the view it was raised over. In the real program under Xvfb a picture
# opens, Q turns the quick mask on and its toast shows over the picture (the window's bottom
# band differs from the same band before); ctrl-shift-h goes to the start screen, whose bottom
# band shows no toast (it equals the same band once the toast's 8 s are over). Screenshots in
# test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script toasts
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && grep -v TRACE "$log" | tail -n 20 >&2; exit 1; }
for t in Xvfb xdotool import convert compare; do command -v $t >/dev/null || fail "$t is missing"; done
start_xvfb 1280x720
program_home
printf '{"welcomed": true}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 400x300 gradient:'#4a7bd0-#e8c070' -depth 8 "PNG24:$files/pic.png"
start_lumara "$work/editor.err" "$files/pic.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/pic.png" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1280 720 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool mousemove --sync 1279 300
sleep 1

# band SHOT OUT: the window's bottom band, where the toast stands, centred.
band() { convert "$1" -crop 700x90+290+620 +repage "$2"; }
# differ A B: how many pixels of the two bands differ.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{print int($1)}' || true; }

echo "- Q: the quick mask's toast over the picture"
import -window root "$work/picture.png"
band "$work/picture.png" "$work/picture-before.png"
xdotool key --clearmodifiers q
sleep 0.8
import -window root "$artifacts/toast-picture.png"
band "$artifacts/toast-picture.png" "$work/picture-toast.png"
n=$(differ "$work/picture-before.png" "$work/picture-toast.png")
echo "  the picture's band with the toast against before it: $n pixels differ"
[ "$n" -ge 2000 ] || fail "no toast over the picture ($n pixels)"
echo "- ctrl-shift-h: the start screen"
xdotool key --clearmodifiers ctrl+shift+h
sleep 0.8
import -window root "$artifacts/toast-start.png"
band "$artifacts/toast-start.png" "$work/start-now.png"
echo "- the toast's time runs out"
sleep 8.5
import -window root "$artifacts/toast-start-later.png"
band "$artifacts/toast-start-later.png" "$work/start-later.png"
n=$(differ "$work/start-now.png" "$work/start-later.png")
echo "  start screen with the toast alive against after it: $n pixels differ"
[ "$n" -lt 50 ] || fail "the picture's toast shows over the start screen ($n pixels)"
echo "PASS toast_views"
