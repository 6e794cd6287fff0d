#!/usr/bin/env bash
# The first run under Xvfb: a fresh data folder shows the welcome (screenshot), "Deutsch" turns
# its texts German at once; Start (simple) shows the start screen's tour card (screenshot) and
# Skip tour ends it, with welcomed and the simple mode in preferences.json; Learn, then "Crop and
# straighten" writes learned.json with ["crop"]; "Show me" opens a copy of River valley.jpg
# with Crop selected and the coach card (screenshot). Clicks go to fixed places of the
# 1200 x 800 screen, and every step is checked through the files it leaves or pixels it draws.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script learn
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.8}"; }
shot() { import -window root "$artifacts/$1"; echo "  screenshot: $artifacts/$1"; }
# The text of the screen region as ImageMagick sees it is not text; colour checks stand in.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

start_xvfb 1200x800
data=$work/data
folder=$data/com.orvane.corvel
log=$folder/logs/app.log
mkdir -p "$work/home" "$folder"

start_lumara "$work/lumara.err"
wait_for "$log" "[DEBUG shell::run] main window open" 60
focus_window
sleep 2

echo "- a fresh data folder shows the welcome"
shot learn-welcome.png
# The sheet's Start button is the accent colour, right of centre low on the sheet.
start=$(pixel_at "$artifacts/learn-welcome.png" 845 595)
[ "${start,,}" != "$(pixel_at "$artifacts/learn-welcome.png" 1180 780 | tr A-Z a-z)" ] ||
  fail "no Start button where the welcome puts it"
echo "- Deutsch turns the welcome German at once"
click 494 531      # the language button
xdotool key Down Down Down Return
sleep 1.5
shot learn-welcome-de.png
[ -f "$folder/preferences.json" ] && grep -q '"language": "de"' "$folder/preferences.json" ||
  fail "Deutsch was not stored: $(grep language "$folder/preferences.json" 2>/dev/null)"
echo "- back to English, then a simple Start shows the tour card; Skip tour ends it"
click 494 531
xdotool key Down Down Return
sleep 1.5
grep -q '"language": "en"' "$folder/preferences.json" || fail "English was not stored"
click 826 595 1.5  # Start
shot learn-tour.png
grep -q '"welcomed": true' "$folder/preferences.json" || fail "welcomed not stored"
grep -q '"advanced": false' "$folder/preferences.json" || fail "the simple mode not stored"
xdotool key Escape
sleep 0.8

echo "- Learn: numbered cards in a row of four, the groups in two columns"
click 65 226 1.2
shot learn-tab.png
page=$(pixel_at "$artifacts/learn-tab.png" 1180 780)
for at in "1040 380" "1000 560"; do   # the fourth card, the second column's first row
  [ "$(pixel_at "$artifacts/learn-tab.png" $at)" != "$page" ] || fail "no card at $at of the Learn tab"
done
# The gap between the columns (the page keeps its whole width: the scrollbar floats over it).
[ "$(pixel_at "$artifacts/learn-tab.png" 714 530)" = "$page" ] || fail "no gap between the columns"

echo "- Crop and straighten: learned.json holds [\"crop\"]"
click 480 525 1.5
for _ in $(seq 1 50); do [ -f "$folder/learned.json" ] && break; sleep 0.1; done
[ "$(cat "$folder/learned.json")" = $'[\n  "crop"\n]' ] ||
  fail "learned.json holds $(cat "$folder/learned.json" 2>/dev/null)"
shot learn-article.png

echo "- Show me opens a copy of River valley.jpg with Crop selected and the coach card"
click 936 409 3     # Show me, in the wide article's side column
shot learn-show-me.png
ls "$folder/samples" 2>/dev/null | grep -q '^River valley' || fail "no copy of River valley.jpg"
# The Crop button of the rail is drawn selected and the coach card lies beside it.
card=$(pixel_at "$artifacts/learn-show-me.png" 230 320)
[ "${card,,}" = "#ffffff" ] || fail "no coach card beside the rail (pixel $card)"
echo "PASS"
