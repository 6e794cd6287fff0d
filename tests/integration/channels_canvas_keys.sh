#!/usr/bin/env bash
# The canvas's keys after a click on the Channels view, in the real program under Xvfb at
# 1280 x 720: without a window manager in English and light, under openbox (skipped with a note
# where it is not installed) in German and dark. `lumara red.png` (400 x 300, one flat red), the
# Layers panel's Channels segment and its composite row ("channels-all") clicked, then C:
# - the crop frame's corner handle dragged to the picture's middle, the segment and the row
#   clicked again (the drag gave the canvas the focus; the segment takes it away), Escape: the
#   frame is round the whole picture again (no dimmed red outside it);
# - the same drag and clicks, Return: the picture is cropped to about 200 x 300 (the red on the
#   canvas stands taller than wide);
# - Box select (M), a drag inside the picture, the segment and the row clicked, Escape: the
#   marching ants are gone;
# - Left then steps the Channels segment back to Layers: the focus stood on the panel.
# The pointer is parked before each screenshot (test-artifacts/channels-keys-<mode>-*.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script chankeys
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done

park() { xdotool mousemove 1279 719; sleep 0.3; }
key() { xdotool key --clearmodifiers "$1"; sleep 0.6; }
# drag X0 Y0 X1 Y1: the primary button pressed at one point and let go at the other.
drag() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mousemove --sync $((($1 + $3) / 2)) $((($2 + $4) / 2))
  sleep 0.1
  xdotool mousemove --sync "$3" "$4"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.4
}
# click_channels: the Layers panel's Channels segment (the segmented control takes the focus
# from the canvas) and then its composite row "All colours" (which takes none).
click_channels() {
  local x y
  read -r x y < <(centre_of layers-view/segment-1)
  xdotool mousemove --sync "$x" "$y" click 1
  sleep 0.5
  wait_for "$log" "] control channels-all " 10
  read -r x y < <(centre_of channels-all)
  xdotool mousemove --sync "$x" "$y" click 1
  sleep 0.5
  park
}
# canvas SHOT: "x y w h dim marks" on the screen: the box of the bright red on the canvas, how
# many pixels of it are dimmed (the red past a crop frame) and how many inside it, 3 px in from
# each side, are neither (a frame's lines and handles, the ants).
canvas() {
  import -window root "$1"
  convert "$1" -crop "${cw}x${ch}+${cx}+${cy}" +repage "$work/canvas.ppm"
  python3 - "$work/canvas.ppm" "$cx" "$cy" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
data = bytes(px[:w * h * 3])
# Each pixel's kind: 1 bright red, 2 dimmed red, 0 anything else; the screen has few colours.
kinds, seen = bytearray(w * h), {}
for j in range(w * h):
    c = data[3 * j:3 * j + 3]
    k = seen.get(c)
    if k is None:
        r, g, b = c
        k = seen[c] = 1 if r > 150 and g < 90 and b < 90 else 2 if 60 < r <= 150 and g < 45 and b < 50 else 0
    kinds[j] = k
rows = [kinds[y * w:(y + 1) * w] for y in range(h)]
red_rows = [y for y in range(h) if 1 in rows[y]]
dimmed = kinds.count(2)
if not red_rows: print(0, 0, 0, 0, dimmed, 0); sys.exit()
y0, y1 = red_rows[0], red_rows[-1]
x0 = min(rows[y].find(1) for y in red_rows)
x1 = max(rows[y].rfind(1) for y in red_rows)
marks = sum(x1 - x0 - 5 - rows[y][x0 + 3:x1 - 2].count(1) for y in range(y0 + 3, y1 - 2))
print(x0 + int(sys.argv[2]), y0 + int(sys.argv[3]), x1 - x0 + 1, y1 - y0 + 1, dimmed, marks)
PY
}

run() {  # run MODE PREFERENCES
  local mode=$1 shot=$artifacts/channels-keys-$1 x y w h dim marks px py pw ph
  program_home
  rm -rf "$data" && mkdir -p "$data/com.orvane.corvel" "$files"
  printf '%s\n' "$2" >"$data/com.orvane.corvel/preferences.json"
  convert -size 400x300 xc:'rgb(200,30,40)' -depth 8 "PNG24:$files/red.png"
  start_xvfb_as "$mode" 1280x720
  log_level=trace start_lumara "$work/editor-$mode.err" "$files/red.png"
  wait_for "$log" "[INFO corvel_app::editor] opened $files/red.png" 60
  wait_for "$log" "] control layers-view/segment-1 " 20
  focus_window "Orvane Lumara"
  sleep 0.5
  park
  # The canvas: under the options bar, down to the 28 px status bar.
  local bx by bw bh wh
  read -r bx by bw bh < <(grep -F "] control context " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
  wh=$(xdotool getwindowgeometry --shell "$win" | awk -F= '/^HEIGHT=/{print $2}')
  window_origin
  cx=$((gx + bx)) cy=$((gy + by + bh)) cw=$bw ch=$((wh - by - bh - 28))

  click_channels
  key c
  read -r px py pw ph dim marks < <(canvas "$shot-frame.png")
  echo "- $mode: C puts the frame on the picture at $px,$py ${pw}x$ph ($marks pixels of it)"
  [ "$pw" -ge 300 ] && [ "$marks" -gt 20 ] || fail "$mode: C after a click on the Channels view brought no crop frame"

  drag $((px + pw - 1)) $((py + ph - 1)) $((px + pw / 2)) $((py + ph - 1))
  click_channels
  read -r x y w h dim marks < <(canvas "$shot-smaller.png")
  # Half the picture lies past the frame; the frame's own dark edge is a few hundred pixels.
  [ $((dim * 4)) -gt $((pw * ph)) ] || fail "$mode: the drag did not make the frame smaller ($dim dimmed pixels)"
  key Escape
  read -r x y w h dim marks < <(canvas "$shot-escape.png")
  echo "  Escape: $dim dimmed pixels past the frame"
  [ $((dim * 10)) -lt $((pw * ph)) ] || fail "$mode: Escape after a click on the Channels view left the frame smaller ($shot-escape.png)"

  drag $((px + pw - 1)) $((py + ph - 1)) $((px + pw / 2)) $((py + ph - 1))
  click_channels
  key Return
  read -r x y w h dim marks < <(canvas "$shot-return.png")
  echo "  Return: the picture shows ${w}x$h"
  [ "$h" -gt "$w" ] && [ $((dim * 10)) -lt $((w * h)) ] ||
    fail "$mode: Return after a click on the Channels view did not crop the picture to the narrowed frame ($shot-return.png)"

  key m
  drag $((x + w / 4)) $((y + h / 4)) $((x + 3 * w / 4)) $((y + 3 * h / 4))
  click_channels
  read -r x y w h dim marks < <(canvas "$shot-selected.png")
  [ "$marks" -gt 20 ] || fail "$mode: Box select drew no selection ($shot-selected.png)"
  key Escape
  read -r x y w h dim marks < <(canvas "$shot-deselected.png")
  echo "  Escape with a selection: $marks pixels of ants left"
  [ "$marks" -eq 0 ] || fail "$mode: Escape after a click on the Channels view kept the selection ($shot-deselected.png)"
  # The keys above went from the panel's focus to the canvas: Left there steps the segmented
  # control back to Layers, whose opacity row then shows again.
  local before
  before=$(grep -cF "] control layer-opacity " "$log")
  key Left
  [ "$(grep -cF "] control layer-opacity " "$log")" -gt "$before" ] ||
    fail "$mode: the clicks left the focus off the Channels segment; the keys above came from the canvas"
  stop_all
}

run none '{"welcomed": true, "language": "en"}'
if command -v openbox >/dev/null; then
  run openbox '{"welcomed": true, "language": "de", "appearance": "dark"}'
else
  echo "- openbox is not installed: German and dark without a window manager"
  run none-de '{"welcomed": true, "language": "de", "appearance": "dark"}'
fi
echo "PASS: channels_canvas_keys"
