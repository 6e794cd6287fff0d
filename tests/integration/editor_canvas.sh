#!/usr/bin/env bash
# The canvas in the real program under Xvfb: `lumara pic.png` (4000 x 3000, four flat quadrants)
# opens fitted with 56 px to spare and centred, each quadrant's middle shows its colour within
# 1/255, the picture stays centred after the window is resized, and "rulers" and "grid" from
# preferences.json show. At 1200 x 800 and 1920 x 1080, light and dark (screenshots in
# test-artifacts/editor-canvas-*.png).
# integration: long
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script canvas

pic=$work/pic.png
convert -size 2000x1500 xc:'rgb(200,30,40)' xc:'rgb(20,160,60)' +append \
  \( -size 2000x1500 xc:'rgb(30,60,210)' xc:'rgb(240,220,20)' +append \) -append +repage "$pic"

# Reads a screenshot (PPM) and checks the picture in it. Prints the picture box on success.
# Usage: probe.py shot.ppm backdrop-r,g,b [plain|overlays]
cat >"$work/probe.py" <<'PY'
import sys
from ppm import read_ppm
path, backdrop, mode = sys.argv[1], tuple(int(v) for v in sys.argv[2].split(",")), sys.argv[3]
w, h, px = read_ppm(path)
def at(x, y):
    i = (y * w + x) * 3
    return (px[i], px[i + 1], px[i + 2])
def near(a, b, tol=1): return all(abs(p - q) <= tol for p, q in zip(a, b))
quads = [(200, 30, 40), (20, 160, 60), (30, 60, 210), (240, 220, 20)]
boxes = [[w, h, -1, -1] for _ in quads]
# Each colour near a quadrant's, as the screenshot's bytes, to its quadrant: a full screen's
# pixels are looked up, not compared channel by channel, which took seconds a shot.
tol = 1 if mode == "plain" else 0
steps = range(-tol, tol + 1)
quad_of = {bytes((r + i, g + j, b + k)): n for n, (r, g, b) in enumerate(quads)
           for i in steps for j in steps for k in steps}
px = bytes(px)
def quad_at(x, y):
    i = (y * w + x) * 3
    return quad_of.get(px[i:i + 3])
for y in range(0, h):
    for x in range(0, w):
        k = quad_at(x, y)
        if k is None:
            continue
        # Only the picture's quadrants: a layer's small thumbnail in the panel has the
        # same colours but no 30 px of them beside and above or below each pixel.
        if not ((x >= 30 and quad_at(x - 30, y) == k) or (x + 30 < w and quad_at(x + 30, y) == k)):
            continue
        if not ((y >= 30 and quad_at(x, y - 30) == k) or (y + 30 < h and quad_at(x, y + 30) == k)):
            continue
        b = boxes[k]
        b[0] = min(b[0], x); b[1] = min(b[1], y); b[2] = max(b[2], x); b[3] = max(b[3], y)
for k, b in enumerate(boxes):
    if b[2] < 0: sys.exit(f"quadrant {k} not on screen")
left, top = boxes[0][0], boxes[0][1]
right, bottom = boxes[3][2] + 1, boxes[3][3] + 1
pw, ph = right - left, bottom - top
if abs(pw * 3 - ph * 4) > 8: sys.exit(f"picture {pw}x{ph} is not 4:3")
for k, q in enumerate(quads):
    cx = left + (pw * (1 + 2 * (k % 2))) // 4
    cy = top + (ph * (1 + 2 * (k // 2))) // 4
    # With the grid on, a line may cross the middle: take the nearest pixel off the lines.
    reach = 0 if mode == "plain" else 6
    spots = [(cx + dx, cy + dy) for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)]
    if not any(near(at(x, y), q) for x, y in spots):
        sys.exit(f"quadrant {k} middle ({cx}, {cy}) is {at(cx, cy)}, not {q}")
if mode == "plain":
    # The canvas runs from the picture out to where the backdrop ends (or the screen does).
    my, mx = (top + bottom) // 2, (left + right) // 2
    def walk(x, y, dx, dy):
        # The picture's edge row may blend with the backdrop; step over it.
        for _ in range(2):
            if 0 <= x + dx < w and 0 <= y + dy < h and not near(at(x + dx, y + dy), backdrop): x += dx; y += dy
        while 0 <= x + dx < w and 0 <= y + dy < h and near(at(x + dx, y + dy), backdrop): x += dx; y += dy
        return x, y
    cl = walk(left, my, -1, 0)[0]; cr = walk(right - 1, my, 1, 0)[0] + 1
    ct = walk(mx, top, 0, -1)[1]; cb = walk(mx, bottom - 1, 0, 1)[1] + 1
    ml, mr, mt, mb = left - cl, cr - right, top - ct, cb - bottom
    if abs(ml - mr) > 1 or abs(mt - mb) > 1: sys.exit(f"not centred: margins {ml} {mr} {mt} {mb}")
    if len(sys.argv) > 4 and sys.argv[4] == "fitted" and abs(min(ml, mt) - 56) > 1:
        sys.exit(f"fitted margin is {min(ml, mt)}, not 56")
else:
    # A grid line crosses the red quadrant; the ruler band runs above the picture.
    crossed = any(not near(at(x, top + ph // 8), quads[0], 2) for x in range(left + 2, left + pw // 2 - 2))
    if not crossed: sys.exit("no grid line across the picture")
    ruler = tuple(int(v) for v in sys.argv[4].split(","))
    # Ticks cross the band here and there: the tallest clear stretch over a few columns.
    band = max(sum(1 for y in range(0, top) if near(at(x, y), ruler, 2))
               for x in range((left + right) // 2, (left + right) // 2 + 9))
    if band < 10: sys.exit("no ruler band above the picture")
print(left, top, right, bottom)
PY

run() {  # size appearance(light|dark) overlays(0|1)
  local size=$1 look=$2 overlays=$3 name="editor-canvas-$1-$2"
  [ "$overlays" = 1 ] && name=$name-overlays
  local home=$work/$name
  local data=$home/data
  mkdir -p "$data/com.orvane.corvel" "$home/run"
  chmod 700 "$home/run"
  local rulers=false; [ "$overlays" = 1 ] && rulers=true
  printf '{"appearance": "%s", "rulers": %s, "grid": %s}\n' "$look" "$rulers" "$rulers" \
    >"$data/com.orvane.corvel/preferences.json"
  # The window opens at the screen's size, so the picture is fitted to that size: a resize after
  # the picture came would keep its zoom, and a picture that opens quickly comes first.
  printf '{"x": 0, "y": 0, "width": %s, "height": %s, "maximized": false}\n' "${size%x*}" "${size#*x}" \
    >"$data/com.orvane.corvel/window.json"
  start_xvfb "$size"
  HOME=$home XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb "$bin" "$pic" \
    >"$home/err" 2>&1 &
  pids+=("$!")
  local win=""
  # As long as the other scripts give the window to open: a sanitizer build starts slowly on a
  # busy machine.
  for _ in $(seq 1 600); do
    win=$(xdotool search --onlyvisible --name "Orvane Lumara" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { tail -5 "$home/err"; fail "$name: no window"; }
  # Should the window manager have placed it otherwise, it is spread over the screen again.
  xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
  local backdrop="228,228,232" ruler="246,246,247"
  [ "$look" = dark ] && backdrop="17,17,19" ruler="34,34,37"
  local shot=$artifacts/$name.png box=""
  for _ in $(seq 1 30); do  # the tiles arrive from the render threads
    sleep 1
    import -window "$win" "$shot"
    convert "$shot" "$work/shot.ppm"
    if [ "$overlays" = 1 ]; then
      box=$(python3 "$work/probe.py" "$work/shot.ppm" "$backdrop" overlays "$ruler" 2>&1) && break
    else
      box=$(python3 "$work/probe.py" "$work/shot.ppm" "$backdrop" plain fitted 2>&1) && break
    fi
  done
  [[ $box =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "$name: $box"
  echo "  $name: picture at $box ($shot)"
  if [ "$overlays" = 0 ]; then
    # Smaller, but still room for the picture at the zoom it has: no refit, only the pan moves.
    local resized=1100x760; [ "$size" = 1920x1080 ] && resized=1800x1040
    xdotool windowsize "$win" "${resized%x*}" "${resized#*x}"
    for _ in $(seq 1 20); do
      sleep 1
      import -window "$win" "$shot.resized.png"
      convert "$shot.resized.png" "$work/shot.ppm"
      box=$(python3 "$work/probe.py" "$work/shot.ppm" "$backdrop" plain 2>&1) && break
    done
    [[ $box =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] || fail "$name after windowsize: $box"
    echo "  $name resized to $resized: picture at $box, centred"
  fi
  stop_all
}

echo "- pic.png opens fitted and centred, and stays centred after windowsize"
for size in 1200x800 1920x1080; do
  for look in light dark; do run "$size" "$look" 0; done
done
echo "- rulers and grid from preferences.json show"
for look in light dark; do run 1200x800 "$look" 1; done
