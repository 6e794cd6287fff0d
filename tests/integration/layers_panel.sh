#!/usr/bin/env bash
# The layers panel in the real program under Xvfb: a three-layer PSD written by ag-psd is opened;
# the top layer is hidden by its eye and, after a click on its row, ctrl-z and ctrl-shift-z undo
# and redo that on screen (a panel row keeps no hold on the editor's keys). The pointer renames
# the middle layer, hides the top one, drags the bottom row to the top and the opacity field is
# set to 40; ctrl-s saves in place and ag-psd reads back the order, the names, the hidden flag
# and the opacity. Then a PSD with a solid colour fill layer is opened; the pointer chooses the
# fill layer, opens its colour from the properties under the list, types a new colour into the
# picker and applies it; ctrl-s saves and ag-psd reads back the fill's colour. Last, a PSD whose
# photo layer has a drop shadow layer (marked as this program marks the layers its layer style
# makes) is opened; the paper is chosen, the photo row's effects badge is clicked and the layer
# style sheet opens for the photo; its Apply adds a second shadow of the photo, which ag-psd
# reads back after ctrl-s.
# Screenshots: test-artifacts/layers-panel.png, test-artifacts/layers-properties.png,
# test-artifacts/layers-effects.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script layers
fail() {
  echo "FAIL: $*" >&2
  [ -f "${log:-}" ] && tail -n 20 "$log" >&2
  # A program that ended early says why here.
  [ -f "$work/editor.err" ] && grep -A40 -m1 "ERROR: AddressSanitizer\|runtime error" "$work/editor.err" >&2
  exit 1
}
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"

start_xvfb 1200x800
program_home

echo "- ag-psd writes three layers: Bottom, Middle, Top"
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
function px(w, h, r, g, b) {
  const data = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < data.length; i += 4) { data[i] = r; data[i + 1] = g; data[i + 2] = b; data[i + 3] = 255; }
  return { width: w, height: h, data };
}
const W = 200, H = 150;
const layer = (name, r, g, b) => ({ name, left: 0, top: 0, right: W, bottom: H, imageData: px(W, H, r, g, b) });
const psd = { width: W, height: H, imageData: px(W, H, 0, 0, 255),
  children: [layer("Bottom", 255, 0, 0), layer("Middle", 0, 255, 0), layer("Top", 0, 0, 255)] };
fs.writeFileSync(process.argv[2], Buffer.from(agpsd.writePsdBuffer(psd, { generateThumbnail: false })));
' "$modules" "$files/three.psd"

start_lumara "$work/editor.err" "$files/three.psd"
wait_for "$log" "[INFO corvel_app::editor] opened $files/three.psd" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1200 800 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1

# The inspector stands at the right edge, 304 px wide, its tab row on top; in Simple mode with a
# layer chosen the rows begin under the mix mode, opacity and toolbar blocks, 41 px apart, top
# first.
name_x=1000 eye_x=1142
# The colour picker opens in a popover by the swatch, too tall for under or over it at 800 px:
# beside it on the left, kept whole inside the window. Its hex field and Apply button.
hex_x=810 hex_y=534 apply_x=874 apply_y=770
row() { echo $(( 302 + 41 * $1 )); }

# colour_at X Y: "red", "green" or "blue", whichever leads on screen at X,Y.
colour_at() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- |
    sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ print ($1 > $2 && $1 > $3) ? "red" : ($2 > $3 ? "green" : "blue") }'
}
# A point of the picture, which fills the canvas left of the inspector.
pic_x=450 pic_y=420
expect_colour() {
  local got
  got=$(colour_at "$pic_x" "$pic_y")
  [ "$got" = "$1" ] || fail "$2: the picture shows $got, not $1"
}

echo "- the top layer hidden by its eye, a click on its row, then ctrl-z and ctrl-shift-z"
expect_colour blue "at the start"
xdotool mousemove "$name_x" "$(row 0)"
sleep 0.3
xdotool mousemove "$eye_x" "$(row 0)" click 1
sleep 0.5
expect_colour green "with the top layer hidden"
xdotool mousemove "$name_x" "$(row 0)" click 1
sleep 0.4
xdotool key --clearmodifiers ctrl+z
sleep 0.5
expect_colour blue "ctrl-z after a click on the row"
xdotool key --clearmodifiers ctrl+shift+z
sleep 0.5
expect_colour green "ctrl-shift-z after it"
xdotool key --clearmodifiers ctrl+z
sleep 0.5
expect_colour blue "ctrl-z again"

echo "- double-click the middle row, type Sky, Enter"
xdotool mousemove "$name_x" "$(row 1)" click --repeat 2 --delay 80 1
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "Sky"
xdotool key --clearmodifiers Return
sleep 0.5

echo "- hide the top layer with its eye"
xdotool mousemove "$name_x" "$(row 0)"
sleep 0.3
xdotool mousemove "$eye_x" "$(row 0)" click 1
sleep 0.5

echo "- drag the bottom row onto the top row"
xdotool mousemove "$name_x" "$(row 2)" mousedown 1
for y in $(seq "$(row 2)" -6 "$(row 0)"); do xdotool mousemove "$name_x" "$y"; sleep 0.03; done
sleep 0.3
xdotool mouseup 1
sleep 0.5

echo "- opacity 40 for the chosen layer"
xdotool mousemove 1160 185 click 1
sleep 0.4
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "40"
xdotool key --clearmodifiers Return
sleep 0.5
import -window root "$artifacts/layers-panel.png"
echo "  screenshot: $artifacts/layers-panel.png"

echo "- ctrl-s saves in place"
xdotool key --clearmodifiers ctrl+s
wait_for "$log" "[INFO corvel_app::editor] saved $files/three.psd" 30

echo "- ag-psd reads back order, names, hidden flag and opacity"
mkdir -p "$work/agpsd"
node "$root/tests/psd/write/agpsd_read.js" "$modules" "$files/three.psd" "$work/agpsd"
layers=$(node -e 'const t = require(process.argv[1]);
  console.log(t.layers.map(l => l.name + ":" + (l.hidden ? "hidden" : "shown") + ":" +
    Math.round((l.opacity === undefined ? 1 : l.opacity) * 100)).join(" "));' "$work/agpsd/tree.json")
echo "  layers bottom first: $layers"
[ "$layers" = "Sky:shown:40 Top:hidden:100 Bottom:shown:100" ] || fail "unexpected layers: $layers"

echo "- ag-psd writes a white layer under a red solid colour fill layer; the program opens it"
kill -TERM "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const W = 200, H = 150, data = new Uint8ClampedArray(W * H * 4).fill(255);
const psd = { width: W, height: H, imageData: { width: W, height: H, data },
  children: [{ name: "Paper", left: 0, top: 0, right: W, bottom: H, imageData: { width: W, height: H, data } },
             { name: "Colour", vectorFill: { type: "color", color: { r: 255, g: 0, b: 0 } } }] };
fs.writeFileSync(process.argv[2], Buffer.from(agpsd.writePsdBuffer(psd, { generateThumbnail: false })));
' "$modules" "$files/fill.psd"
start_lumara "$work/editor.err" "$files/fill.psd"
wait_for "$log" "[INFO corvel_app::editor] opened $files/fill.psd" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1200 800 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1

echo "- choose the paper, then the fill layer: its Fill section shows the colour"
xdotool mousemove "$name_x" "$(row 1)" click 1
sleep 0.4
xdotool mousemove "$name_x" "$(row 0)" click 1
sleep 0.5
echo "- open the fill's colour, type 00FF00 and apply"
xdotool mousemove 931 420 click 1
sleep 0.8
import -window root "$artifacts/layers-properties.png"
echo "  screenshot: $artifacts/layers-properties.png"
xdotool mousemove "$hex_x" "$hex_y" click --repeat 3 --delay 60 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "00FF00"
xdotool key --clearmodifiers Return
sleep 0.3
xdotool mousemove "$apply_x" "$apply_y" click 1
sleep 0.5
# The closed popover leaves the keyboard with no window under Xvfb: give it back to the editor.
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool mousemove 1050 700 click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+s
wait_for "$log" "[INFO corvel_app::editor] saved $files/fill.psd" 30

echo "- ag-psd reads back the fill colour"
colour=$(node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const psd = agpsd.readPsd(fs.readFileSync(process.argv[2]), { skipLayerImageData: true, skipCompositeImageData: true, skipThumbnail: true });
const l = psd.children.find(c => c.name === "Colour");
const c = l && l.vectorFill && l.vectorFill.color;
console.log(c ? [c.r, c.g, c.b].map(Math.round).join(",") : "none");
' "$modules" "$files/fill.psd")
echo "  fill colour: $colour"
[ "$colour" = "0,255,0" ] || fail "unexpected fill colour: $colour"

echo "- ag-psd writes Paper, Drop shadow (Photo) marked as an effect layer, and Photo"
kill -TERM "${pids[-1]}" 2>/dev/null || true
wait "${pids[-1]}" 2>/dev/null || true
node -e '
const path = require("path"), fs = require("fs");
const modules = process.argv[1];
const agpsd = require(path.join(modules, "ag-psd"));
// The layers this program makes for a layer style carry a JSON record in their own block
// "qvlx"; ag-psd writes it through a handler of its own kind of layer block.
const info = require(path.join(modules, "ag-psd/dist/additionalInfo"));
const { writeBytes } = require(path.join(modules, "ag-psd/dist/psdWriter"));
const { readBytes } = require(path.join(modules, "ag-psd/dist/psdReader"));
const qvlx = { key: "qvlx", has: t => t.qvlx !== undefined,
  read: (r, t, left) => { t.qvlx = Buffer.from(readBytes(r, left())).toString(); },
  write: (w, t) => writeBytes(w, Buffer.from(t.qvlx)) };
info.infoHandlers.push(qvlx);
info.infoHandlersMap.qvlx = qvlx;
const W = 200, H = 150;
function px(f) {
  const data = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; ++y) for (let x = 0; x < W; ++x) data.set(f(x, y), (y * W + x) * 4);
  return { width: W, height: H, data };
}
const square = (x, y) => x >= 50 && x < 130 && y >= 30 && y < 110;
const white = px(() => [255, 255, 255, 255]);
const layer = (name, imageData, more) =>
  Object.assign({ name, left: 0, top: 0, right: W, bottom: H, imageData }, more || {});
const psd = { width: W, height: H, imageData: white, children: [
  layer("Paper", white),
  layer("Drop shadow (Photo)", px((x, y) => square(x - 6, y - 10) ? [0, 0, 0, 140] : [0, 0, 0, 0]),
        { blendMode: "multiply", qvlx: JSON.stringify({ effect: true }) }),
  layer("Photo", px((x, y) => square(x, y) ? [40, 90, 200, 255] : [0, 0, 0, 0])) ] };
fs.writeFileSync(process.argv[2], Buffer.from(agpsd.writePsdBuffer(psd, { generateThumbnail: false })));
' "$modules" "$files/effects.psd"
start_lumara "$work/editor.err" "$files/effects.psd"
wait_for "$log" "[INFO corvel_app::editor] opened $files/effects.psd" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" 1200 800 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1

# Rows top first: Photo (with the badge left of its eye), the shadow, Paper.
badge_x=1112
echo "- choose Paper, then click the effects badge of the Photo row"
xdotool mousemove "$name_x" "$(row 2)" click 1
sleep 0.4
xdotool mousemove "$name_x" "$(row 0)"
sleep 0.3
xdotool mousemove "$badge_x" "$(row 0)" click 1
sleep 1.5
import -window root "$artifacts/layers-effects.png"
echo "  screenshot: $artifacts/layers-effects.png"
echo "- the layer style sheet's Apply adds a drop shadow of the photo; ctrl-s saves"
# Return is the sheet's Apply (its default button), wherever the sheet's layout puts it.
xdotool key --clearmodifiers Return
sleep 1.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool mousemove 500 700 click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+s
wait_for "$log" "[INFO corvel_app::editor] saved $files/effects.psd" 30
names=$(node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const psd = agpsd.readPsd(fs.readFileSync(process.argv[2]), { skipLayerImageData: true, skipCompositeImageData: true, skipThumbnail: true });
console.log(psd.children.map(c => c.name).join(" | "));
' "$modules" "$files/effects.psd")
echo "  layers bottom first: $names"
[ "$names" = "Paper | Drop shadow (Photo) | Drop shadow (Photo) | Photo" ] ||
  fail "the style sheet did not style the badge's layer: $names"
echo "OK"
