#!/usr/bin/env bash
# A layered PSD opened from the command line in the real program under Xvfb, 1600 x 1000:
# `lumara layers.psd`, 30 photo-sized layers of 8-bit noise (1000 x 800, opaque, off the tile
# grid) under a top layer whose left half is blue and right half orange (made here byte by byte),
# shows at fit within a bounded time of the window opening: the top layer's two halves side by
# side on the canvas, as wide as each other. The seconds from the window to the log's "opened"
# and to the first screenshot that shows the picture are printed. Screenshot in
# test-artifacts/psd-first-frame-1600x1000.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script psd-first-frame
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

# Seconds from the window opening until the picture must show (the sanitizer build on a loaded
# machine is many times slower than a release build, which shows it within a second).
limit=${PSD_FIRST_FRAME_LIMIT:-150}

pic=$work/layers.psd
python3 - "$pic" <<'PY'
import os, struct, sys
W, H, LW, LH, N = 3000, 2000, 1000, 800, 30
blue, orange = (30, 110, 220), (230, 120, 30)
def be(fmt, *v): return struct.pack(">" + fmt, *v)
records, data = [], []
def layer(name, top, left, planes):
    rec = be("iiii", top, left, top + LH, left + LW) + be("H", 4)
    for cid, plane in zip((0, 1, 2, -1), planes):
        rec += be("hI", cid, 2 + len(plane))
        data.append(be("H", 0) + plane)  # raw samples
    pas = bytes([len(name)]) + name.encode()
    pas += b"\0" * ((4 - len(pas) % 4) % 4)
    extra = be("I", 0) + be("I", 0) + pas
    rec += b"8BIMnorm" + bytes([255, 0, 0, 0]) + be("I", len(extra)) + extra
    records.append(rec)
for i in range(N):
    # Noise of a different tone in each layer, like photos stacked.
    tone = bytes(min(255, 60 + 4 * i + (b & 63)) for b in range(256))
    planes = [os.urandom(LW * LH).translate(tone) for _ in range(3)]
    layer(f"Photo {i + 1}", 37 * i % (H - LH), 53 * i % (W - LW), planes + [b"\xff" * (LW * LH)])
half = LW // 2
top_planes = [(bytes([blue[c]]) * half + bytes([orange[c]]) * (LW - half)) * LH for c in range(3)]
layer("Top", (H - LH) // 2, (W - LW) // 2, top_planes + [b"\xff" * (LW * LH)])
info = be("h", len(records)) + b"".join(records) + b"".join(data)
if len(info) % 2: info += b"\0"
section = be("I", len(info)) + info + be("I", 0)
out = b"8BPS" + be("H", 1) + b"\0" * 6 + be("HIIHH", 3, H, W, 8, 3) + be("I", 0) + be("I", 0)
out += be("I", len(section)) + section
out += be("H", 0) + b"\x80" * (W * H * 3)
open(sys.argv[1], "wb").write(out)
PY

# Prints "blue_left blue_right orange_left orange_right rows" of the top layer on the canvas, in
# the middle row holding both colours; "none" while no row shows both.
cat >"$work/probe.py" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
blue, orange = (30, 110, 220), (230, 120, 30)
def near(i, q): return all(abs(px[i + k] - q[k]) <= 3 for k in range(3))
rows = []
for y in range(0, h, 2):
    b = o = 0
    for x in range(0, w, 4):
        i = (y * w + x) * 3
        if near(i, blue): b += 1
        elif near(i, orange): o += 1
    if b >= 20 and o >= 20: rows.append(y)
if not rows: print("none"); sys.exit()
y = rows[len(rows) // 2]
bs = [x for x in range(w) if near((y * w + x) * 3, blue)]
os_ = [x for x in range(w) if near((y * w + x) * 3, orange)]
print(min(bs), max(bs), min(os_), max(os_), len(rows))
PY

program_home
start_xvfb 1600x1000
start_lumara "$work/editor.err" "$pic"
wait_for "$log" "[DEBUG shell::run] main window open" 60
t0=$(date +%s.%N)
xdotool mousemove 1599 999
shot=$artifacts/psd-first-frame-1600x1000.png
opened="" shown="" box=none
while :; do
  now=$(date +%s.%N)
  [ -z "$opened" ] && grep -qF "opened $pic" "$log" && opened=$(python3 -c "print(f'{$now - $t0:.2f}')")
  kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
  import -window root "$shot"
  convert "$shot" "$work/s.ppm"
  box=$(python3 "$work/probe.py" "$work/s.ppm")
  if [ "$box" != none ]; then
    read -r bl br ol or rows <<<"$box"
    bw=$((br - bl + 1)) ow=$((or - ol + 1))
    # The two halves side by side, touching, as wide as each other, and many rows of them.
    if [ "$ol" -ge "$br" ] && [ $((ol - br)) -le 3 ] && [ $((bw - ow)) -le 3 ] && [ $((ow - bw)) -le 3 ] &&
      [ "$bw" -ge 60 ] && [ "$rows" -ge 20 ]; then
      shown=$(python3 -c "print(f'{$(date +%s.%N) - $t0:.2f}')")
      break
    fi
  fi
  python3 -c "import sys; sys.exit(0 if $now - $t0 < $limit else 1)" ||
    fail "the picture was not shown $limit s after the window opened (opened: ${opened:-no}; last: $box)"
  sleep 0.1
done
echo "- opened ${opened:-?} s and shown at fit $shown s after the window: blue $bl..$br, orange $ol..$or"
grep -F "opened $pic" "$log" >/dev/null || fail "the log does not say the picture was opened"
echo "PASS: psd_first_frame"
