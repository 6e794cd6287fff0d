#!/usr/bin/env bash
# A layered PSD opened from the command line in the real program under Xvfb, 1600 x 1000:
# `lumara layers.psd`, 30 photo-sized layers of 8-bit noise (1000 x 800, opaque, off the tile
# grid) under a top layer whose left half is blue and right half orange (made here byte by byte),
# shows at fit within a bounded time of the window opening: the top layer's two halves side by
# side on the canvas, as wide as each other. The seconds from the window to the log's "opened"
# and to the first screenshot that shows the picture are printed. Screenshot in
# test-artifacts/psd-first-frame-1600x1000.png.
# Then a small photo opened from the command line with that PSD among the home's recent files:
# the program's peak resident memory (VmHWM) stays within 40 MiB of the same open in a fresh home,
# for the start screen does not read a recent file's preview while a file opens or while it is
# hidden behind the opened picture.
# With PSD_FIRST_FRAME_PHOTO=1, then a photo-like case as well: 99 layers of
# 1200 x 900 with noise, edges and a varying transparency under the same top layer, PackBits
# throughout (about 480 MB, 4000 x 3000), opened the same way; the milliseconds from the program's
# start to the first read of the screen that shows it, and the program's peak resident memory
# (VmHWM) once the picture shows whole, are printed (screenshot
# psd-first-frame-photo-1600x1000.png). Off by default: the file takes about ten seconds to make and
# half a gigabyte of disk.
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
import os, sys
from layered_psd import LayeredPsd, raw_plane
W, H, LW, LH, N = 3000, 2000, 1000, 800, 30
blue, orange = (30, 110, 220), (230, 120, 30)
psd = LayeredPsd()
for i in range(N):
    # Noise of a different tone in each layer, like photos stacked.
    tone = bytes(min(255, 60 + 4 * i + (b & 63)) for b in range(256))
    planes = [raw_plane(os.urandom(LW * LH).translate(tone)) for _ in range(3)]
    psd.layer(f"Photo {i + 1}", 37 * i % (H - LH), 53 * i % (W - LW), LH, LW,
              planes + [raw_plane(b"\xff" * (LW * LH))])
half = LW // 2
top = [raw_plane((bytes([blue[c]]) * half + bytes([orange[c]]) * (LW - half)) * LH) for c in range(3)]
psd.layer("Top", (H - LH) // 2, (W - LW) // 2, LH, LW, top + [raw_plane(b"\xff" * (LW * LH))])
psd.write(sys.argv[1], W, H)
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
for y in range(0, h, 4):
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

# waits_shown PICTURE SHOT: starts the program on PICTURE and waits until the top layer's two
# halves show at fit; sets $opened, $shown (seconds after the window) and $bl $br $ol $or.
waits_shown() {
  local pic=$1 shot=$2
  start_lumara "$work/editor.err" "$pic"
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  t0=$(date +%s.%N)
  xdotool mousemove 1599 999
  opened="" shown="" box=none
  while :; do
    now=$(date +%s.%N)
    [ -z "$opened" ] && grep -qF "opened $pic" "$log" && opened=$(python3 -c "print(f'{$now - $t0:.2f}')")
    kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
    import -window root -depth 8 "ppm:$work/s.ppm"
    box=$(python3 "$work/probe.py" "$work/s.ppm")
    if [ "$box" != none ]; then
      read -r bl br ol or rows <<<"$box"
      bw=$((br - bl + 1)) ow=$((or - ol + 1))
      # The two halves side by side, touching, as wide as each other, and many rows of them.
      if [ "$ol" -ge "$br" ] && [ $((ol - br)) -le 3 ] && [ $((bw - ow)) -le 3 ] && [ $((ow - bw)) -le 3 ] &&
        [ "$bw" -ge 60 ] && [ "$rows" -ge 20 ]; then
        shown=$(python3 -c "print(f'{$now - $t0:.2f}')")
        convert "$work/s.ppm" "$shot"
        break
      fi
    fi
    python3 -c "import sys; sys.exit(0 if $now - $t0 < $limit else 1)" ||
      fail "the picture was not shown $limit s after the window opened (opened: ${opened:-no}; last: $box)"
  done
}

program_home
start_xvfb 1600x1000
waits_shown "$pic" "$artifacts/psd-first-frame-1600x1000.png"
echo "- opened ${opened:-?} s and shown at fit $shown s after the window: blue $bl..$br, orange $ol..$or"
grep -F "opened $pic" "$log" >/dev/null || fail "the log does not say the picture was opened"

# peak_after_open PICTURE: starts the program on PICTURE in the home as it stands, and prints its
# peak resident memory (MiB) three seconds after the log's "opened", time enough for the start
# screen's previews of the recent files, had it read them.
peak_after_open() {
  start_lumara "$work/editor.err" "$1"
  wait_for "$log" "opened $1" 60
  sleep 3
  awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$lumara_pid/status"
  kill "$lumara_pid" 2>/dev/null || true
  wait "$lumara_pid" 2>/dev/null || true
}
# A picture opened from the command line does not pay for the start screen's preview of a recent
# PSD: the layered file above is among this home's recent files now.
kill "$lumara_pid" 2>/dev/null || true
wait "$lumara_pid" 2>/dev/null || true
small=$work/small.jpg
photo_jpeg "$small" 800x600 'rgb(40,90,200)-rgb(230,200,60)'
with_recent=$(peak_after_open "$small")
rm -rf "$work/home" "$work/data"
program_home
fresh=$(peak_after_open "$small")
echo "- a small photo opened with the layered PSD among the recent files: peak resident" \
  "$with_recent MiB, and $fresh MiB without it"
[ "$with_recent" -le $((fresh + 40)) ] ||
  fail "the start screen's preview of the recent PSD raised the open's peak to $with_recent MiB (from $fresh MiB)"

if [ "${PSD_FIRST_FRAME_PHOTO:-0}" = 1 ]; then
  # A home of its own, as a first start has it.
  rm -rf "$work/home" "$work/data"
  program_home
  photo=$work/photo-layers.psd
  python3 - "$photo" <<'PY'
import math, os, sys
from layered_psd import LayeredPsd, packbits_plane
W, H, LW, LH, N = 4000, 3000, 1200, 900, 99
blue, orange = (30, 110, 220), (230, 120, 30)
# Tone tables: noise of 32 levels over a base that ramps down the rows and jumps at edges.
tables = [bytes(min(255, base + (b & 31)) for b in range(256)) for base in range(0, 224, 4)]
seg = 150
def colour_rows(seed):
    noise = os.urandom(LW * LH)
    out = []
    for y in range(LH):
        r = noise[y * LW:(y + 1) * LW]
        parts = []
        for x in range(0, LW, seg):
            edge = ((x + seed * 37) // 173 + (y + seed * 11) // 131) % 3 == 0
            t = ((y // 8 + x // 64 + seed * 5) % 40) + (14 if edge else 0)
            parts.append(r[x:x + seg].translate(tables[min(t, len(tables) - 1)]))
        out.append(b"".join(parts))
    return out
def alpha_rows(seed):
    noise = os.urandom(LW * LH)
    out = []
    for y in range(LH):
        if (y // 97 + seed) % 5 == 0:
            out.append(bytes(LW)); continue
        r = noise[y * LW:(y + 1) * LW]
        parts = []
        for x in range(0, LW, seg):
            if (x // 211) % 4 == 1: parts.append(b"\xff" * len(r[x:x + seg])); continue
            wave = int(127.5 + 100 * math.sin(x * 0.013 + seed))
            parts.append(r[x:x + seg].translate(tables[max(0, min(len(tables) - 1, wave // 4))]))
        out.append(b"".join(parts))
    return out
psd = LayeredPsd()
for i in range(N):
    planes = [packbits_plane(colour_rows(i * 4 + c)) for c in range(3)]
    psd.layer(f"Photo {i + 1}", (i * 53) % (H - LH + 1), (i * 37) % (W - LW + 1), LH, LW,
              planes + [packbits_plane(alpha_rows(i * 4 + 3))])
half = LW // 2
top = [packbits_plane([bytes([blue[c]]) * half + bytes([orange[c]]) * (LW - half)] * LH)
       for c in range(3)]
psd.layer("Top", (H - LH) // 2, (W - LW) // 2, LH, LW, top + [packbits_plane([b"\xff" * LW] * LH)])
psd.write(sys.argv[1], W, H, merged_alpha=True)
PY
  # The screen is read back as fast as it goes from the start, and the reads are looked at
  # afterwards, so that the first showing is seen to within one read (70-90 ms) rather than one
  # read and its probe.
  started=$(date +%s%N)
  start_lumara "$work/editor.err" "$photo"
  n=0
  while :; do
    n=$((n + 1))
    echo "$n $((($(date +%s%N) - started) / 1000000))" >>"$work/reads"
    import -window root -depth 8 "ppm:$work/read-$n.ppm"
    kill -0 "$lumara_pid" 2>/dev/null || fail "the program ended"
    # Up to 1.5 s past the log's "opened", and 25 s at most.
    if [ -z "${opened_at:-}" ] && grep -qF "opened $photo" "$log" 2>/dev/null; then opened_at=$n; fi
    [ -n "${opened_at:-}" ] && [ $((n - opened_at)) -ge 18 ] && break
    [ "$n" -ge 300 ] && break
  done
  shown_ms=""
  while read -r i ms; do
    box=$(python3 "$work/probe.py" "$work/read-$i.ppm")
    [ "$box" = none ] && continue
    read -r bl br ol or rows <<<"$box"
    if [ "$ol" -ge "$br" ] && [ $((ol - br)) -le 3 ] && [ "$rows" -ge 20 ]; then
      shown_ms=$ms
      convert "$work/read-$i.ppm" "$artifacts/psd-first-frame-photo-1600x1000.png"
      break
    fi
  done <"$work/reads"
  [ -n "$shown_ms" ] || fail "the photo-like picture was not shown in $n reads of the screen"
  sleep 2  # the full composite behind the first frame
  peak=$(awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$lumara_pid/status")
  echo "- photo-like, $(($(stat -c %s "$photo") / 1000000)) MB: shown at fit $shown_ms ms after the program's start; peak resident ${peak} MiB"
fi
echo "PASS: psd_first_frame"
