#!/usr/bin/env bash
# Shapes and Text by mouse in the real program under Xvfb: a red 600 x 400 PSD written by ag-psd
# is opened; U and a drag draw a black rectangle, T and a click add a "Your text" layer; ctrl-s
# saves in place and ag-psd reads back the shape layer's pixels and the text layer's letters. Then
# the Pen's anchors and handles and a Gradient drag line are photographed while they show:
# test-artifacts/tools-shapes-*.png. TOOLS_SHAPES_SIZE (1200x800) and TOOLS_SHAPES_LOOK (light or
# dark) choose the screen and the appearance.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script shapes
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"

size=${TOOLS_SHAPES_SIZE:-1200x800}
look=${TOOLS_SHAPES_LOOK:-light}
start_xvfb "$size"
program_home
printf '{"advanced": true, "appearance": "%s", "snap": false}\n' "$look" \
  >"$data/com.orvane.corvel/preferences.json"
W=600 H=400
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const W = 600, H = 400, data = new Uint8ClampedArray(W * H * 4);
for (let i = 0; i < data.length; i += 4) { data[i] = 255; data[i + 3] = 255; }
const img = { width: W, height: H, data };
fs.writeFileSync(process.argv[2], Buffer.from(agpsd.writePsdBuffer({ width: W, height: H,
  imageData: img, children: [{ name: "Red", left: 0, top: 0, right: W, bottom: H, imageData: img }] },
  { generateThumbnail: false })));
' "$modules" "$files/red.psd"

start_lumara "$work/editor.err" "$files/red.psd"
wait_for "$log" "[INFO corvel_app::editor] opened $files/red.psd" 60
find_window "Orvane Lumara"
xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 2
read -r ww wh <<<"$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
shot() { import -window "$win" "$1"; }

# Where the red picture shows: the box of pure red inside the canvas (between the tool rail and
# the 304 px side panel, below the bars and above the status bar).
shot "$work/start.png"
read -r px py pw ph <<<"$(convert "$work/start.png" -crop $((ww - 304 - 80))x$((wh - 130))+80+90 \
  +repage -fuzz 3% -fill black +opaque red -trim -format '%X %Y %w %h' info: | sed 's/+//g' |
  awk '{print $1 + 80, $2 + 90, $3, $4}')"
[ "${pw:-0}" -gt 100 ] || fail "no red picture on the canvas (box $px $py $pw $ph)"
echo "- the picture shows at $px,$py size ${pw}x$ph"
# Screen position of a picture point.
sx() { echo $(( px + $1 * pw / W )); }
sy() { echo $(( py + $1 * ph / H )); }
drag() {  # x0 y0 x1 y1 in picture pixels
  xdotool mousemove "$(sx "$1")" "$(sy "$2")" mousedown 1
  for i in $(seq 1 8); do
    xdotool mousemove "$(sx $(( $1 + ($3 - $1) * i / 8 )))" "$(sy $(( $2 + ($4 - $2) * i / 8 )))"
    sleep 0.05
  done
}

echo "- U and a drag from (40, 40) to (200, 140): a black rectangle"
xdotool mousemove "$(sx 300)" "$(sy 200)"
sleep 0.3
xdotool key --clearmodifiers Escape u
sleep 0.3
drag 40 40 200 140
xdotool mouseup 1
sleep 1
echo "- T and a click at (40, 330): a new text layer"
xdotool key --clearmodifiers t
sleep 0.3
xdotool mousemove "$(sx 40)" "$(sy 330)" click 1
sleep 1.5
shot "$artifacts/tools-shapes-$size-$look-layers.png"
xdotool mousemove "$(sx 580)" "$(sy 20)"
xdotool key --clearmodifiers ctrl+s
wait_for "$log" "[INFO corvel_app::editor] saved $files/red.psd" 30

echo "- ag-psd reads the shape's pixels and the text back"
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
agpsd.initializeCanvas(() => { throw new Error("no canvas"); },
                       (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }));
const psd = agpsd.readPsd(fs.readFileSync(process.argv[2]), { useImageData: true, skipThumbnail: true });
const layers = psd.children || [];
const fail = m => { console.error("FAIL: " + m); process.exit(1); };
console.log("  layers bottom first: " + layers.map(l => l.name).join(", "));
if (layers.length !== 3) fail("expected three layers");
const shape = layers[1], text = layers[2];
const at = (l, x, y) => {
  const i = ((y - (l.top || 0)) * l.imageData.width + (x - (l.left || 0))) * 4;
  return Array.from(l.imageData.data.slice(i, i + 4));
};
if (!shape.imageData) fail("the shape layer has no pixels");
// The pointer lands within a screen pixel of the picture points: look inside the box.
const inside = at(shape, 120, 90);
if (!(inside[3] === 255 && inside[0] < 10 && inside[1] < 10 && inside[2] < 10))
  fail("no black inside the shape: " + inside);
if ((shape.right || 0) > 210 || (shape.left || 0) < 30 || (shape.bottom || 0) > 150)
  fail("the shape reaches past its box: " + [shape.left, shape.top, shape.right, shape.bottom]);
// The text layer keeps its text in a layer record of this program; what other programs see is
// its name and its drawn letters.
if (text.name !== "Your text") fail("the top layer is not \"Your text\": " + text.name);
if (!text.imageData) fail("the text layer has no pixels");
let ink = 0;
for (let i = 0; i < text.imageData.data.length; i += 4)
  if (text.imageData.data[i + 3] > 128 && text.imageData.data[i] < 60) ++ink;
if (ink < 200) fail("the text layer shows almost no black letters: " + ink + " pixels");
if (Math.abs((text.left || 0) - 40) > 12 || (text.top || 0) < 280 || (text.top || 0) > 340)
  fail("the text is not at its click: " + [text.left, text.top]);
console.log("  shape " + [shape.left, shape.top, shape.right, shape.bottom] + ", text at " +
  [text.left, text.top]);
' "$modules" "$files/red.psd" || fail "the saved PSD does not hold the shape and the text"

echo "- P: three pen clicks, the last dragged out, photographed with the anchors and handles"
xdotool key --clearmodifiers Escape p
sleep 0.3
xdotool mousemove "$(sx 300)" "$(sy 60)" click 1
sleep 0.2
xdotool mousemove "$(sx 450)" "$(sy 120)" click 1
sleep 0.2
drag 380 300 520 330
xdotool mouseup 1
sleep 0.5
xdotool mousemove "$(sx 560)" "$(sy 380)"
sleep 0.5
shot "$artifacts/tools-shapes-$size-$look-pen.png"
xdotool key --clearmodifiers Escape
sleep 0.3

echo "- G and a drag held halfway: the gradient's drag line"
xdotool key --clearmodifiers g
sleep 0.3
drag 60 200 540 260
sleep 0.5
shot "$artifacts/tools-shapes-$size-$look-gradient-line.png"
xdotool mouseup 1
sleep 0.5
echo "  screenshots: $artifacts/tools-shapes-$size-$look-*.png"
echo "OK"
