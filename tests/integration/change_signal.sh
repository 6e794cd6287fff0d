#!/usr/bin/env bash
# The canvas follows the editor's changes by itself, in the real program under Xvfb, with the
# pointer parked off the canvas and left still between every action and its screenshot:
# `lumara a.png b.png` (both 400 x 300, each one colour); ctrl-w closes the tab on show and the
# other one, opened behind it and never drawn, shows fitted and centred in the canvas; ctrl-a
# selects all and the outline differs between two screenshots 0.7 s apart (the ants march);
# ctrl-l opens Levels, ten shift-right presses raise "Darkest input" and the picture darkens
# while the sheet is open (its live preview); Escape brings the picture back. Screenshots in
# test-artifacts/change-signal-*.png.
# integration: alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script change-signal
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
# "r g b" of one screen pixel.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' '; }
shot() { import -window root "$artifacts/change-signal-$1.png"; echo "$artifacts/change-signal-$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }

# box.py SHOT R,G,B BACKDROP: the picture of that colour (within 2; a layer's small thumbnail
# in the panel has no 30 px of it on each side) and the canvas around it, found by walking from
# the picture's middle over the backdrop to where it ends: "left top right bottom cl ct cr cb".
cat >"$work/box.py" <<'PY'
import subprocess, sys
path = sys.argv[1]
colour = tuple(int(v) for v in sys.argv[2].split(","))
backdrop = tuple(int(v) for v in sys.argv[3].split(","))
head = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True)
w, h = (int(v) for v in head.stdout.split())
data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                      check=True).stdout
def at(x, y):
    i = (y * w + x) * 3
    return data[i:i + 3]
def near(c, q, tol=2): return all(abs(c[k] - q[k]) <= tol for k in range(3))
left, top, right, bottom = w, h, -1, -1
for y in range(0, h, 2):
    for x in range(0, w, 2):
        if near(at(x, y), colour) and all(
                0 <= x + d < w and 0 <= y + e < h and near(at(x + d, y + e), colour)
                for d, e in ((30, 0), (-30, 0), (0, 30), (0, -30))):
            left, right = min(left, x), max(right, x)
            top, bottom = min(top, y), max(bottom, y)
if right < 0: sys.exit(f"no picture of {colour} on screen")
# Back out to the exact edges (the scan stepped by 2 and stopped 30 px inside).
while left > 0 and near(at(left - 1, (top + bottom) // 2), colour): left -= 1
while right + 1 < w and near(at(right + 1, (top + bottom) // 2), colour): right += 1
while top > 0 and near(at((left + right) // 2, top - 1), colour): top -= 1
while bottom + 1 < h and near(at((left + right) // 2, bottom + 1), colour): bottom += 1
right += 1; bottom += 1
mx, my = (left + right) // 2, (top + bottom) // 2
def walk(x, y, dx, dy):
    # The picture's edge may blend with the backdrop (or carry the outline): step over it.
    for _ in range(3):
        if 0 <= x + dx < w and 0 <= y + dy < h and not near(at(x + dx, y + dy), backdrop): x += dx; y += dy
    while 0 <= x + dx < w and 0 <= y + dy < h and near(at(x + dx, y + dy), backdrop): x += dx; y += dy
    return x, y
cl = walk(left, my, -1, 0)[0]; cr = walk(right - 1, my, 1, 0)[0] + 1
ct = walk(mx, top, 0, -1)[1]; cb = walk(mx, bottom - 1, 0, 1)[1] + 1
print(left, top, right, bottom, cl, ct, cr, cb)
PY
# differ.py A B X Y W H: how many pixels differ between two screenshots inside the rectangle.
cat >"$work/differ.py" <<'PY'
import subprocess, sys
a, b = sys.argv[1], sys.argv[2]
x, y, w, h = sys.argv[3:7]
def raw(p):
    return subprocess.run(["convert", p, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                           "rgb:-"], capture_output=True, check=True).stdout
ra, rb = raw(a), raw(b)
print(sum(1 for i in range(0, len(ra), 3) if ra[i:i + 3] != rb[i:i + 3]))
PY

start_xvfb 1200x800
program_home
convert -size 400x300 xc:'rgb(120,160,200)' "$work/files/a.png"
convert -size 400x300 xc:'rgb(200,150,90)' "$work/files/b.png"

start_lumara "$work/editor.err" "$work/files/a.png" "$work/files/b.png"
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "opened $work/files/a.png" 30
wait_for "$log" "opened $work/files/b.png" 30
focus_window
window_origin
# Parked on the title bar's empty middle, off the canvas, and left there.
read -r sx sy sw sh <<<"$(rect_of title-bar-drag)"
[ -n "${sh:-}" ] || fail "the frame logged no layout of title-bar-drag"
xdotool mousemove --sync $((gx + sx + sw / 2)) $((gy + sy + sh / 2))
sleep 2
backdrop=228,228,232

first=$(shot tabs-first)
if python3 "$work/box.py" "$first" 200,150,90 $backdrop >/dev/null 2>&1; then
  behind=120,160,200 behind_name=a.png
else
  behind=200,150,90 behind_name=b.png
fi
echo "- ctrl-w closes the tab on show; $behind_name, opened behind it, shows"
key ctrl+w
sleep 2
box=$(python3 "$work/box.py" "$(shot background-tab)" $behind $backdrop 2>&1) || fail "$box"
read -r l t r b cl ct cr cb <<<"$box"
echo "  $behind_name at $l $t $r $b in the canvas $cl $ct $cr $cb"
[ $((r - l)) -ge 398 ] && [ $((r - l)) -le 402 ] || fail "$behind_name is $((r - l)) px wide, not 400 (not fitted at 100 %)"
ml=$((l - cl)) mr=$((cr - r)) mt=$((t - ct)) mb=$((cb - b))
d1=$((ml - mr)) d2=$((mt - mb))
[ "${d1#-}" -le 2 ] && [ "${d2#-}" -le 2 ] || fail "$behind_name is not centred in the canvas: margins $ml $mr $mt $mb"

echo "- ctrl-a: the outline marches with the pointer still"
key ctrl+a
sleep 1
ants_a=$(shot ants-a)
# A machine busy with other work may hold the window's thread for a moment: up to three pairs
# of screenshots 0.7 s apart, each pair compared on its own.
for try in 1 2 3; do
  sleep 0.7
  ants_b=$(shot ants-b)
  # The picture's top edge, 3 px either side: only the outline lies there.
  moved=$(python3 "$work/differ.py" "$ants_a" "$ants_b" $((l + 10)) $((t - 3)) $((r - l - 20)) 7)
  echo "  $moved pixels of the top edge changed in 0.7 s"
  [ "$moved" -gt 20 ] && break
  cp "$ants_b" "$ants_a"
done
[ "$moved" -gt 20 ] || fail "the outline stood still ($moved pixels changed)"
key ctrl+d
sleep 0.5

# A point of the picture off the middle, where the sheet does not cover it.
px=$((l + 40)) py=$((t + 40))
before=$(pixel_at "$(shot levels-before)" $px $py)
echo "- the picture at $px,$py: $before"
read -r r0 g0 b0 <<<"$before"
echo "- ctrl-l opens Levels; Darkest input raised while the sheet stays open"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 10
sleep 0.5
for _ in $(seq 1 10); do key shift+Right; sleep 0.1; done
sleep 1.5
open_px=$(pixel_at "$(shot levels-open)" $px $py)
echo "  with the sheet open: $open_px"
read -r r1 g1 b1 <<<"$open_px"
[ "$r1" -lt "$r0" ] && [ "$g1" -lt "$g0" ] && [ "$b1" -lt "$b0" ] ||
  fail "the preview does not show while the sheet is open: $before -> $open_px"
key Escape
wait_for "$log" "[DEBUG editor::sheets] dismissed" 10
sleep 1.5
after=$(pixel_at "$(shot levels-escape)" $px $py)
echo "  after Escape: $after"
[ "$after" = "$before" ] || fail "Escape did not bring the picture back: $before -> $after"
echo "PASS change_signal"
