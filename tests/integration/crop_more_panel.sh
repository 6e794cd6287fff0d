#!/usr/bin/env bash
# The crop road of a narrow window in the real program under Xvfb, without and with a window
# manager (openbox): `lumara red.png` (400 x 300, one flat red), the window made 600 px wide
# (openbox keeps it at its least width, 960) so that Crop stands in the options bar's More
# panel; C, "1:1" (found on the screen by tesseract, in the bar or the panel) and the panel's
# Crop (placed by the panel's debug line): the picture becomes 300 x 300 and the panel closes;
# ctrl+z brings back 400 x 300 and C the crop frame over the whole picture (its thirds lines and
# handles on the red). The pointer is parked before each screenshot; the sizes are read from
# the status bar. Screenshots in test-artifacts/crop-more-panel-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script cropmore
for t in Xvfb xdotool convert import tesseract; do command -v $t >/dev/null || fail "$t is missing"; done

park() { xdotool mousemove 599 599; sleep 0.3; }
click_at() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.2
  xdotool click 1
}
# word_at SHOT X Y W H WORD: the screen centre "x y" of WORD read by tesseract in that part of
# SHOT (enlarged three times for the reader, and read again inverted for light words on a dark
# button), or nothing.
word_at() {
  local inv
  for inv in "" -negate; do
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -resize 300% -colorspace Gray $inv "$work/word.png"
    tesseract "$work/word.png" - --psm 11 tsv 2>/dev/null |
      awk -F'\t' -v w="$6" -v x0="$2" -v y0="$3" \
        '$12 == w { printf "%d %d\n", x0 + ($7 + $9 / 2) / 3, y0 + ($8 + $10 / 2) / 3; f = 1; exit }
         END { exit !f }' && return 0
  done
  return 0
}
# picture_size SHOT: "W H" of the picture as the status bar's size item says it.
picture_size() {
  convert "$1" -crop 300x28+72+572 +repage -resize 300% -colorspace Gray "$work/status.png"
  tesseract "$work/status.png" - --psm 7 2>/dev/null | grep -oE '[0-9]+ *[x×X] *[0-9]+' |
    head -1 | tr -c '0-9\n' ' ' | awk '{print $1, $2}'
}
# frame_in_picture SHOT: how many pixels inside the red picture (its box found on the canvas,
# 3 px in from each side) are not red: none without a crop frame; its thirds lines and handles
# are light.
frame_in_picture() {
  convert "$1" -crop 224x488+72+84 +repage "$work/canvas.ppm"
  python3 - "$work/canvas.ppm" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
def red(x, y):
    i = (y * w + x) * 3
    return px[i] > 150 and px[i + 1] < 90 and px[i + 2] < 90
pts = [(x, y) for y in range(h) for x in range(w) if red(x, y)]
if not pts: print(-1); sys.exit()
x0, x1 = min(p[0] for p in pts) + 3, max(p[0] for p in pts) - 3
y0, y1 = min(p[1] for p in pts) + 3, max(p[1] for p in pts) - 3
print(sum(1 for y in range(y0, y1 + 1) for x in range(x0, x1 + 1) if not red(x, y)))
PY
}

# open_more: a click on the bar's More button; the panel's card (screen coordinates, as the
# popover places it) goes to $card, where its words are read, and a screenshot to $shot-panel.
open_more() {
  local x y
  read -r x y < <(centre_of context-controls-more-button)
  click_at "$x" "$y"
  sleep 1
  park
  import -window root "$shot-panel.png"
  card=$(grep -F "[DEBUG ui::components] popover context-controls-more " "$log" | tail -1 |
    awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
  [ -n "$card" ] || fail "$mode: the More panel did not open"
}

run() {  # run <plain|openbox>
  local mode=$1 shot=$artifacts/crop-more-panel-$1
  program_home
  rm -rf "$data" && mkdir -p "$data/com.orvane.corvel" "$files"
  printf '{"welcomed": true}\n' >"$data/com.orvane.corvel/preferences.json"
  convert -size 400x300 xc:'rgb(200,30,40)' -depth 8 "PNG24:$files/red.png"
  start_xvfb_as "$mode" 1200x800
  log_level=trace start_lumara "$work/editor-$mode.err" "$files/red.png"
  wait_for "$log" "[INFO corvel_app::editor] opened $files/red.png" 60
  focus_window "Orvane Lumara"
  sleep 1
  xdotool windowsize --sync "$win" 600 600 2>/dev/null || xdotool windowsize "$win" 600 600
  xdotool windowmove --sync "$win" 0 0 2>/dev/null || xdotool windowmove "$win" 0 0
  sleep 1
  park
  xdotool key --clearmodifiers c
  sleep 1
  grep -F "] control crop-apply " "$log" | tail -1 | grep -q hidden ||
    fail "$mode: Crop still stands in the bar of the narrowed window"
  # "1:1" where it stands: in the bar (a window manager keeps the window at its least width,
  # 960) or in the More panel.
  local x y card=""
  if grep -F "] control crop-ratio " "$log" | tail -1 | grep -q hidden; then
    open_more
    read -r x y < <(word_at "$shot-panel.png" $card "1:1") || true
  else
    import -window root "$shot-bar.png"
    read -r x y < <(word_at "$shot-bar.png" 72 40 600 44 "1:1") || true
  fi
  [ -n "${x:-}" ] || fail "$mode: no \"1:1\" read on the screen"
  click_at "$x" "$y"
  sleep 0.8
  park
  [ -n "$card" ] || open_more
  import -window root "$shot-ratio.png"
  # The panel's Crop, where the panel's line places it.
  read -r x y < <(grep -F "[DEBUG ui::components] panel context-controls crop-apply " "$log" |
    tail -1 | awk '{ printf "%d %d\n", $(NF-3) + $(NF-1) / 2, $(NF-2) + $NF / 2 }')
  [ -n "${x:-}" ] || fail "$mode: the More panel holds no Crop"
  click_at "$x" "$y"
  sleep 1.2
  park
  import -window root "$shot-cropped.png"
  local size
  size=$(picture_size "$shot-cropped.png")
  echo "- $mode: after Crop in the More panel the status bar reads $size"
  [ "$size" = "300 300" ] || fail "$mode: the picture is \"$size\", not 300 x 300, after Crop"
  # The panel's card is gone: where its Cancel stood, the reader finds none.
  [ "$(word_at "$shot-cropped.png" $card "Cancel")" = "" ] ||
    fail "$mode: the More panel is still open after Crop"

  xdotool key --clearmodifiers ctrl+z
  sleep 1
  park
  import -window root "$shot-undone.png"
  size=$(picture_size "$shot-undone.png")
  echo "  after ctrl+z: $size"
  [ "$size" = "400 300" ] || fail "$mode: ctrl+z left the picture at \"$size\""
  local light
  light=$(frame_in_picture "$shot-undone.png")
  [ "$light" -eq 0 ] || fail "$mode: a frame shows right after the undo ($light pixels of it)"
  xdotool key --clearmodifiers c
  sleep 1
  park
  import -window root "$shot-frame.png"
  light=$(frame_in_picture "$shot-frame.png")
  echo "  after C: $light pixels of the frame in the picture"
  [ "$light" -gt 20 ] || fail "$mode: C brought no crop frame after the undo"
  stop_all
}
[ -z "${ONLY:-}" ] && run plain
run openbox
echo "PASS: crop_more_panel"
