#!/usr/bin/env bash
# Text and curves in the real program under Xvfb. ImageMagick draws a PNG photo; ag-psd wraps it
# in a PSD with a Curves layer and a small layer "Hello" that this script gives the editor's text
# record (the program has no other road to a new text layer yet), so "Hello" opens as an editable
# text layer. With the pointer and keys: " world" is typed into the text box, Size is set to 96,
# the Curves row is chosen and a point is added and dragged on its curve, the release falling
# outside the editor; ctrl-s saves in place. ag-psd reads back the layers and the curve, and the
# saved text record holds the new text and size. Screenshot: test-artifacts/text-curves.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script textcurves
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && tail -n 20 "$log" >&2; tail -n 20 "$work/editor.err" >&2 2>/dev/null; exit 1; }
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"

# LUMARA_SCREEN (default 1200x800) and LUMARA_DARK=1 give the same run at another size or dark.
screen=${LUMARA_SCREEN:-1200x800}
sw_=${screen%x*} sh_=${screen#*x}
start_xvfb "$screen"
program_home
[ "${LUMARA_DARK:-0}" = 1 ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"

echo "- a PNG photo, then a PSD of it with a Curves layer and the text layer Hello"
convert -size 400x300 gradient:'#3b6ea5-#e0a060' -depth 8 "$files/photo.png"
convert "$files/photo.png" -depth 8 "rgb:$work/photo.rgb"
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const W = 400, H = 300, raw = fs.readFileSync(process.argv[3]);
const data = new Uint8ClampedArray(W * H * 4);
for (let i = 0; i < W * H; i++) {
  data[4 * i] = raw[3 * i]; data[4 * i + 1] = raw[3 * i + 1]; data[4 * i + 2] = raw[3 * i + 2]; data[4 * i + 3] = 255;
}
const photo = { width: W, height: H, data };
const blank = { width: 2, height: 2, data: new Uint8ClampedArray(16) };
const psd = { width: W, height: H, imageData: photo, children: [
  { name: "Photo", left: 0, top: 0, right: W, bottom: H, imageData: photo },
  { name: "Curves", adjustment: { type: "curves", rgb: [{ input: 0, output: 0 }, { input: 255, output: 255 }] } },
  { name: "Hello", left: 0, top: 0, right: 2, bottom: 2, imageData: blank },
] };
fs.writeFileSync(process.argv[2], Buffer.from(agpsd.writePsdBuffer(psd, { generateThumbnail: false })));
' "$modules" "$files/text.psd" "$work/photo.rgb"
# The text record is a JSON block "qvlx" among the layer's extra blocks; the lengths of the
# record, the layer info and the layer and mask section grow by the block's size.
python3 - "$files/text.psd" <<'PY'
import json, struct, sys
path = sys.argv[1]
spec = {"text": {"text": "Hello", "font": "DejaVu Sans", "size": 40, "color": [0.12, 0.16, 0.32],
                 "bold": False, "italic": False, "align": "left", "x": 24, "y": 24,
                 "tracking": 0, "leading": 0}}
data = bytearray(open(path, "rb").read())
pos = 26
for _ in range(2):  # colour mode data, image resources
    pos += 4 + struct.unpack_from(">I", data, pos)[0]
lm_at, li_at = pos, pos + 4
p = li_at + 6
for _ in range(abs(struct.unpack_from(">h", data, li_at + 4)[0])):
    channels = struct.unpack_from(">H", data, p + 16)[0]
    p += 18 + 6 * channels + 12
    extra_at, extra_len = p, struct.unpack_from(">I", data, p)[0]
    q = p + 4
    q += 4 + struct.unpack_from(">I", data, q)[0]  # mask
    q += 4 + struct.unpack_from(">I", data, q)[0]  # blending ranges
    name = data[q + 1:q + 1 + data[q]].decode("latin-1")
    end = p + 4 + extra_len
    if name == "Hello":
        body = json.dumps(spec, separators=(",", ":")).encode()
        body += b"\0" * (-len(body) % 4)
        block = b"8BIMqvlx" + struct.pack(">I", len(body)) + body
        data[end:end] = block
        for at in (extra_at, li_at, lm_at):
            struct.pack_into(">I", data, at, struct.unpack_from(">I", data, at)[0] + len(block))
        open(path, "wb").write(data)
        sys.exit(0)
    p = end
sys.exit("no layer named Hello")
PY

start_lumara "$work/editor.err" "$files/text.psd"
wait_for "$log" "[INFO corvel_app::editor] opened $files/text.psd" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" "$sw_" "$sh_" 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1

echo "- the text box of Hello: type \" world\" at its end"
wait_for "$log" "layout text-input " 10
read -r bx by bw bh <<<"$(rect_of text-input)"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 40 " world"
sleep 0.8

echo "- Size 96 in its value field"
read -r sx sy sw sh <<<"$(rect_of text-size)"
xdotool mousemove $((sx + sw - 30)) $((sy + 10)) click 1
sleep 0.4
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "96"
xdotool key --clearmodifiers Return
sleep 0.8

echo "- choose Curves; press a quarter in and up, drag, release above the editor"
# Rows stand 41 px apart in the list, top first: Hello, Curves, Photo.
read -r lx ly lw _ <<<"$(rect_of layers)"
xdotool mousemove $((lx + lw / 2)) $((ly + 20 + 41)) click 1
wait_for "$log" "layout layer-curve " 10
sleep 0.5
read -r cx cy cw ch <<<"$(rect_of layer-curve)"
xdotool mousemove $((cx + cw / 4)) $((cy + ch / 4)) mousedown 1
for i in $(seq 1 10); do
  xdotool mousemove $((cx + cw / 4 + i * cw / 200)) $((cy + ch / 4 - i * ch / 60))
  sleep 0.03
done
xdotool mousemove $((cx + cw * 3 / 10)) $((cy - 30))
sleep 0.2
xdotool mouseup 1
sleep 0.3
# Without the button nothing follows the pointer any more.
xdotool mousemove $((cx + cw / 2)) $((cy + ch - 10))
sleep 2
shot=$artifacts/text-curves${LUMARA_SCREEN:+-$screen}${LUMARA_DARK:+-dark}.png
import -window root "$shot"
echo "  screenshot: $shot"

echo "- ctrl-s saves in place"
xdotool key --clearmodifiers ctrl+s
wait_for "$log" "[INFO corvel_app::editor] saved $files/text.psd" 30

echo "- ag-psd reads back the layers, the curve and the rendered text"
node -e '
const path = require("path"), fs = require("fs");
const agpsd = require(path.join(process.argv[1], "ag-psd"));
const psd = agpsd.readPsd(fs.readFileSync(process.argv[2]), { skipLayerImageData: true, skipCompositeImageData: true, skipThumbnail: true });
const by = Object.fromEntries(psd.children.map(l => [l.name, l]));
const fail = (m) => { console.error("FAIL: " + m); process.exit(1); };
const names = psd.children.map(l => l.name).join(",");
console.log("  layers bottom first: " + names);
if (names !== "Photo,Curves,Hello") fail("unexpected layers " + names);
const curve = (by.Curves.adjustment || {}).rgb || [];
console.log("  curve: " + curve.map(p => p.input + "→" + p.output).join(" "));
if (curve.length !== 3) fail("the curve has " + curve.length + " points, not 3");
if (Math.abs(curve[1].input - 0.3 * 255) > 8 || curve[1].output < 250)
  fail("the dragged point is at " + JSON.stringify(curve[1]));
const t = by.Hello, width = (t.right || 0) - (t.left || 0), height = (t.bottom || 0) - (t.top || 0);
console.log("  text layer bounds: " + width + "×" + height);
if (height < 60 || width < 300) fail("the text was not rendered at 96 px");
' "$modules" "$files/text.psd"
python3 - "$files/text.psd" <<'PY'
import json, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"8BIMqvlx")
if at < 0:
    sys.exit("FAIL: no text record in the saved file")
n = int.from_bytes(data[at + 8:at + 12], "big")
spec = json.loads(data[at + 12:at + 12 + n].rstrip(b"\0"))["text"]
print(f"  text record: {spec['text']!r} at {spec['size']} px")
if spec["text"] != "Hello world" or spec["size"] != 96:
    sys.exit("FAIL: the saved text record is " + json.dumps(spec))
PY
echo "OK"
