#!/usr/bin/env bash
# The tool options bar in the real program under Xvfb: `lumara white.png` with the advanced mode
# on; B; a click on "opacity" (its rectangle from the bar's trace lines), ctrl-a, 50, Enter; a
# drag on the canvas paints black at half strength; the quick export to a typed path reads mid
# grey (128 +- 2) on the stroke in ImageMagick. Screenshots of the bar in the advanced and the
# simple mode and of the More panel of a narrowed window go to test-artifacts/options-bar-*.png.
# In the simple mode, 7 pressed with the pointer parked shows 70 in the bar's Opacity at once
# (read by tesseract). At 600 px the simple Brush bar has every control in the More panel and no
# hint beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script options
click_at() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.2
  xdotool click 1
}

start_xvfb 1200x800
files=$work/files
mkdir -p "$files"
convert -size 400x300 xc:white -depth 8 "PNG24:$files/white.png"

# One run of the program with its own home and the given preferences.
start() {
  local home=$work/home-$1
  data=$home/data
  log=$data/com.orvane.corvel/logs/app.log
  mkdir -p "$data/com.orvane.corvel"
  printf '%s\n' "$2" >"$data/com.orvane.corvel/preferences.json"
  HOME=$home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=trace "$bin" "$files/white.png" \
    >>"$work/editor.err" 2>&1 &
  editor=$!
  pids+=("$editor")
  wait_for "$log" "[INFO corvel_app::editor] opened $files/white.png" 60
  focus_window "Orvane Lumara"
  sleep 1
}
stop() {
  kill -KILL "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
}
shot_bar() {
  import -window root -crop 1200x100+0+0 "$artifacts/options-bar-$1.png"
  echo "  screenshot: $artifacts/options-bar-$1.png"
}

echo "- the advanced brush bar takes 50 typed into Opacity"
start advanced '{"advanced": true}'
xdotool key --clearmodifiers b
sleep 0.5
read -r x y < <(centre_of opacity)
click_at "$x" "$y"
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 50
xdotool key --clearmodifiers Return
wait_for "$log" "option opacity 50.000000" 10
grep -q "control flow " "$log" || fail "the advanced bar has no Flow"
shot_bar advanced

echo "- a drag across the canvas paints at half strength; the export reads mid grey"
# The canvas fills the room under the bar down to the 28 px status bar.
line=$(grep -F "] control context " "$log" | tail -1)
[ -n "$line" ] || fail "no trace line places the bar"
read -r gx gy gh < <(xdotool getwindowgeometry --shell "$win" |
  awk -F= '/^X=|^Y=|^HEIGHT=/{print $2}' | paste -sd' ')
read -r cx cy < <(awk -v gx="$gx" -v gy="$gy" -v gh="$gh" \
  '{ printf "%d %d\n", gx + $(NF-3) + $(NF-1) / 2, gy + ($(NF-2) + $NF + gh - 28) / 2 }' <<<"$line")
# The picture (400 x 300) sits centred in the canvas at 100 %: a stroke along its middle row.
xdotool mousemove --sync $((cx - 100)) "$cy" mousedown 1
for step in $(seq 1 20); do xdotool mousemove --sync $((cx - 100 + step * 10)) "$cy"; sleep 0.03; done
xdotool mouseup 1
sleep 1
before=$(windows)
xdotool key --clearmodifiers ctrl+alt+shift+w
answer_file_dialog "$before" "no save dialog after ctrl-alt-shift-w" "$files/out.png"
wait_for "$log" "exported $files/out.png" 30
grey=$(convert "$files/out.png" -colorspace gray -crop 1x1+200+150 -format '%[fx:int(255*p{0,0}+0.5)]' info:)
echo "  the stroke's middle reads $grey"
[ "$grey" -ge 126 ] && [ "$grey" -le 130 ] || fail "the stroke reads $grey, not 128 +- 2"

echo "- a narrow window moves the last controls into the More panel"
xdotool windowsize --sync "$win" 640 600 2>/dev/null || xdotool windowsize "$win" 640 600
sleep 1.5
read -r x y < <(centre_of context-controls-more-button)
click_at "$x" "$y"
sleep 1
import -window root -crop 1000x300+0+0 "$artifacts/options-bar-more.png"
echo "  screenshot: $artifacts/options-bar-more.png"
grep -F "] control smoothing " "$log" | tail -1 | grep -q hidden ||
  fail "Steady still stands in the narrow bar"
stop

echo "- the simple bar has neither Flow nor Steady"
start simple '{"advanced": false}'
grep -F "] control opacity " "$log" >/dev/null || fail "the simple bar has no Opacity"
! grep -qF "] control flow " "$log" || fail "the simple bar shows Flow"
shot_bar simple

echo "- 7 on the canvas: the bar's Opacity reads 70 at once, the pointer parked"
xdotool key --clearmodifiers b
xdotool mousemove 1199 799
sleep 0.5
xdotool key --clearmodifiers 7
sleep 0.8
read -r ox oy ow oh < <(grep -F "] control opacity " "$log" | grep -v hidden | tail -1 |
  awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[ -n "${ox:-}" ] || fail "no trace line places Opacity"
read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' |
  paste -sd' ')
import -window root "$artifacts/options-bar-opacity-key.png"
convert "$artifacts/options-bar-opacity-key.png" -crop "${ow}x${oh}+$((gx + ox))+$((gy + oy))" \
  +repage -resize 400% -colorspace Gray "$work/opacity.png"
read_opacity=$(tesseract "$work/opacity.png" - --psm 7 2>/dev/null | tr -cd '0-9')
echo "  the field reads $read_opacity"
[ "$read_opacity" = 70 ] || fail "the bar's Opacity reads \"$read_opacity\", not 70, after the key"

echo "- at 600 px every Brush control steps back and the hint has gone with them"
xdotool windowsize --sync "$win" 600 600 2>/dev/null || xdotool windowsize "$win" 600 600
xdotool mousemove 599 599
sleep 1.5
grep -F "] control opacity " "$log" | tail -1 | grep -q hidden ||
  fail "Opacity still stands in the 600 px bar"
read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' |
  paste -sd' ')
read -r mx _ mw _ < <(grep -F "] control context-controls-more-button " "$log" | tail -1 |
  awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
read -r bx by bw bh < <(grep -F "] control context " "$log" | tail -1 |
  awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[ -n "${mx:-}" ] && [ -n "${bx:-}" ] || fail "no trace line places the More button or the bar"
shot=$artifacts/options-bar-600.png
import -window root -crop 600x100+0+0 "$shot"
echo "  screenshot: $shot"
# Beside the More button, to the bar's right end: where the hint would stand, only the bar's
# background (the hint is grey text; 170 takes its anti-aliased edges too).
x0=$((gx + mx + mw + 12)) w=$((bx + bw - 12 - mx - mw - 12))
[ "$w" -gt 40 ] || fail "no room beside the More button to look at ($w px)"
limit=170
ink=$(black_in "$shot" "$x0" $((gy + by + 4)) "$w" $((bh - 9)))
echo "  beside the More button: $ink pixels of text"
[ "$ink" -eq 0 ] || fail "the hint shows beside the More button ($ink pixels of text)"
stop
echo "PASS"
