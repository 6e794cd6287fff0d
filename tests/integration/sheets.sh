#!/usr/bin/env bash
# The modal sheets in the real program under Xvfb: `lumara pic.png`; ctrl-l opens Levels, ten
# shift-right presses raise "Darkest input" to 100 and Return applies it: a canvas pixel darkens
# (ImageMagick reads both screenshots). Filter ▸ Blur ▸ Blur, opened by menu keys, shows its
# sheet; Escape dismisses it and the pixel is the one before. Edit ▸ Undo, Select ▸ Select All and
# Edit ▸ Outline the selection… by menu keys, 4 px centred, Apply: the saved r.psd (ag-psd) has
# the two outermost columns in the main colour and the third as before. Layer ▸ Layer style…,
# the shadow's colour chip opened by keys and #2040E0 typed into the picker, Apply: the saved
# "Drop shadow (Background)" layer is #2040E0 wherever it shows. Screenshots in test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script sheets
count_of() { grep -cF -- "$2" "$1" || true; }
# pixel_shown NAME TEST: screenshots test-artifacts/sheets-NAME.png until the pixel at $px,$py,
# "r g b" in $pixel, meets TEST (a shell condition on $r $g $b); returns non-zero after 20 s.
pixel_shown() {
  local deadline=$(( $(date +%s) + 20 ))
  while :; do
    import -window root "$artifacts/sheets-$1.png"
    pixel=$(pixel_at "$artifacts/sheets-$1.png" $px $py)
    read -r r g b <<<"$pixel"
    eval "$2" && return
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# more_in FILE TEXT COUNT: waits up to 10 s for FILE to hold more than COUNT lines with TEXT.
more_in() {
  local deadline=$(( $(date +%s) + 10 ))
  until [ "$(count_of "$1" "$2")" -gt "$3" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
# "r g b" of one screen pixel.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' '; }
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1200x800
program_home
convert -size 400x300 xc:'rgb(120,160,200)' "$work/files/pic.png"

start_lumara "$work/editor.err" "$work/files/pic.png"
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
wait_for "$log" "[INFO corvel_app::editor] opened $work/files/pic.png" 60
focus_window
window_origin
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

# A point of the picture off the middle, where no sheet covers it: the 400 x 300 picture sits
# in the middle of the canvas, and a sheet opens over the middle of the window.
px=$((gx + 300)) py=$((gy + 300))
pixel_shown before '[ "$pixel" = "120 160 200" ]' || fail "the picture is not under $px,$py (found $pixel)"
before=$pixel
echo "- the picture at $px,$py: $before"

echo "- ctrl-l opens Levels; Darkest input raised to 100 and applied"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 10
sleep 0.5
for _ in $(seq 1 10); do xdotool key --clearmodifiers shift+Right; sleep 0.1; done
sleep 0.5
import -window root "$artifacts/sheets-levels.png"
key Return
wait_for "$log" "[DEBUG editor::sheets] closed" 10
screen_settled
read -r r0 g0 b0 <<<"$before"
pixel_shown applied '[ "$r" -lt "$r0" ] && [ "$g" -lt "$g0" ] && [ "$b" -lt "$b0" ]' ||
  fail "the pixel did not darken: $before -> $pixel"
applied=$pixel
echo "  now $applied"

echo "- Filter ▸ Blur ▸ Blur by menu keys, then Escape"
read -r mx my mw mh <<<"$(rect_of app-menu)"
[ -n "${mw:-}" ] || fail "the frame logged no layout of app-menu"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
# Filter is the sixth menu; in it Repeat Last Filter (unavailable before any filter, so the keys
# pass over it) and Liquify come before the groups, Blur first among them and first in its group.
key Down Down Down Down Down Down Right
import -window root "$artifacts/sheets-filter-menu.png"
key Down Down Right Return
wait_for "$log" "[DEBUG editor::sheets] open 5 Blur" 10
screen_settled
import -window root "$artifacts/sheets-blur.png"
dismissed=$(count_of "$log" "[DEBUG editor::sheets] dismissed")
key Escape
more_in "$log" "[DEBUG editor::sheets] dismissed" "$dismissed" || fail "Escape did not close the sheet"
screen_settled
import -window root "$artifacts/sheets-after-escape.png"
after=$(pixel_at "$artifacts/sheets-after-escape.png" $px $py)
echo "  after Escape $after"
[ "$after" = "$applied" ] || fail "the pixel changed from $applied to $after"

# The window's menu button, then by keys: Down to the menu's entry, Right into its submenu,
# Down to the row, Return.
menu() {
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  sleep 0.6
  local i
  for i in $(seq 1 "$1"); do xdotool key --clearmodifiers Down; sleep 0.1; done
  xdotool key --clearmodifiers Right; sleep 0.3
  for i in $(seq 2 "$2"); do xdotool key --clearmodifiers Down; sleep 0.1; done
  [ -z "${3:-}" ] || import -window root "$artifacts/$3"
  key Return
}

echo "- Edit ▸ Undo takes the Levels layer away; Select ▸ Select All"
menu 2 1
menu 5 1
sleep 0.5
echo "- Edit ▸ Outline the selection… by menu keys: 4 px, Apply"
menu 2 10 sheets-edit-menu.png
wait_for "$log" "Outline the selection" 10
screen_settled
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "4"
sleep 0.3
import -window root "$artifacts/sheets-outline.png"
closed=$(count_of "$log" "[DEBUG editor::sheets] closed")
# Return in the field takes the number and presses the sheet's Apply.
key Return
more_in "$log" "[DEBUG editor::sheets] closed" "$closed" || fail "Apply did not close the sheet"
screen_settled

# File ▸ Save As…, then the path typed into its dialog.
save_as() {
  local before
  before=$(windows)
  menu 1 7
  answer_file_dialog "$before" "no save dialog after File ▸ Save As…" "$1"
  wait_for "$log" "[INFO corvel_app::editor] saved $1" 30
}
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"
# "r g b a" of pixel (x, y) of the n-th pixel layer ag-psd read, bottom first, in layer space.
psd_pixel() {
  node -e 'const t = require(process.argv[1] + "/tree.json"); const n = +process.argv[2];
    const find = ls => ls.flatMap(l => l.children ? find(l.children) : [l]);
    const l = find(t.layers).find(l => l.pixels === n);
    const b = require("fs").readFileSync(process.argv[1] + "/layer_" + n + ".rgba");
    const w = l.right - l.left, i = 4 * ((+process.argv[4] - l.top) * w + (+process.argv[3] - l.left));
    console.log([b[i], b[i + 1], b[i + 2], b[i + 3]].join(" "));' "$@"
}
import -window root "$artifacts/sheets-outlined.png"
save_as "$work/files/r.psd"
mkdir -p "$work/psd1"
node "$root/tests/psd/write/agpsd_read.js" "$modules" "$work/files/r.psd" "$work/psd1"
edge=$(psd_pixel "$work/psd1" 0 0 150) inner=$(psd_pixel "$work/psd1" 0 1 150) past=$(psd_pixel "$work/psd1" 0 2 150)
echo "  saved columns 0, 1, 2 at row 150: $edge / $inner / $past"
[ "$edge" = "0 0 0 255" ] && [ "$inner" = "0 0 0 255" ] || fail "no 4 px black outline at the edge: $edge, $inner"
[ "$past" = "120 160 200 255" ] || fail "the outline reaches past 2 px inside: $past"

echo "- Layer ▸ Layer style…; the shadow's colour chip, #2040E0 typed into the picker, Apply"
menu 4 8
wait_for "$log" "[DEBUG editor::sheets] open 2 Layer style" 10
screen_settled
# The sheet opens with the keys on the "Drop shadow" switch (its scroller is no stop of its
# own); Tab reaches the switch's colour chip, Space opens it.
key Tab
key space
screen_settled
import -window root "$artifacts/sheets-style.png"
# In the picker, Tab reaches its hex box; Return there applies the colour to the shadow.
key Tab
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "2040E0"
key Return
screen_settled
import -window root "$artifacts/sheets-style-blue.png"
closed=$(count_of "$log" "[DEBUG editor::sheets] closed")
key Return
more_in "$log" "[DEBUG editor::sheets] closed" "$closed" || fail "Apply did not close the style sheet"
save_as "$work/files/styled.psd"
mkdir -p "$work/psd2"
node "$root/tests/psd/write/agpsd_read.js" "$modules" "$work/files/styled.psd" "$work/psd2"
# The shadow layer's colour where it shows at all, and its name.
shadow=$(node -e 'const t = require(process.argv[1] + "/tree.json");
  const l = t.layers.find(l => l.name === "Drop shadow (Background)");
  if (!l) { console.log("none: " + t.layers.map(l => l.name).join(", ")); process.exit(0); }
  const b = require("fs").readFileSync(process.argv[1] + "/layer_" + l.pixels + ".rgba");
  const seen = new Set();
  for (let i = 0; i < b.length; i += 4) if (b[i + 3] > 8) seen.add([b[i], b[i + 1], b[i + 2]].join(" "));
  console.log([...seen].join(", "));' "$work/psd2")
echo "  the shadow's colours: $shadow"
[ "$shadow" = "32 64 224" ] || fail "the saved shadow is not #2040E0: $shadow"
echo "PASS: sheets"
