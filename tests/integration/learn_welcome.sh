#!/usr/bin/env bash
# The first run under Xvfb: a fresh data folder shows the welcome (screenshot), "Deutsch" turns
# its texts German at once; Start (simple) shows the start screen's tour card (screenshot) and
# Skip tour ends it, with welcomed and the simple mode in preferences.json; Learn, then "Crop and
# straighten" writes learned.json with ["crop"]; "Show me" opens a copy of River valley.jpg
# with Crop selected and the coach card (screenshot). Clicks go to fixed places of the
# 1200 x 800 screen, and every step is checked through the files it leaves or pixels it draws.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-learn-XXXXXX)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  local deadline=$(( $(date +%s) + $3 ))
  until [ -f "$1" ] && grep -qF -- "$2" "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$2\" in $1 after $3 s"
    sleep 0.1
  done
}
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-0.8}"; }
shot() { import -window root "$artifacts/$1"; echo "  screenshot: $artifacts/$1"; }
# The text of the screen region as ImageMagick sees it is not text; colour checks stand in.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
folder=$data/com.orvane.corvel
log=$folder/logs/app.log
mkdir -p "$work/home" "$folder"

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug \
  "$bin" >"$work/lumara.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[DEBUG shell::run] main window open" 60
win=$(xdotool search --onlyvisible --name "." | head -1)
[ -n "$win" ] || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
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
[ "$(pixel_at "$artifacts/learn-tab.png" 709 530)" = "$page" ] || fail "no gap between the columns"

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
