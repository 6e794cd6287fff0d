#!/usr/bin/env bash
# The Edit and Layer commands in the real program under Xvfb: `lumara a.png`; ctrl-a, ctrl-c put
# the picture on the clipboard as PNG (xclip reads it back, ImageMagick finds no pixel changed);
# b.png put on the clipboard by xclip comes back in with ctrl-v as the layer "Pasted";
# ctrl-shift-n adds a layer and ctrl-e merges it down into "Pasted"; from the window's menu, by
# keys, Select ▸ Select layer pixels, Select ▸ Change selection ▸ Grow by 10 px typed into its
# numeric sheet, Save selection and Layer ▸ Mask ▸ From selection; ctrl-shift-s saves r.psd,
# ag-psd lists the picture's layer and "Pasted" with a mask over its pixels grown by 10 px on
# every side, and the file keeps "Saved selection 1" (screenshot in test-artifacts/commands.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script commands
for t in xclip xdotool compare node; do command -v $t >/dev/null || fail "$t is missing"; done
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"

start_xvfb 1200x800
program_home
convert -size 300x200 gradient:red-blue -depth 8 "PNG32:$files/a.png"
convert -size 100x60 xc:"#20c040" -depth 8 "PNG32:$files/b.png"

start_lumara "$work/editor.err" "$files/a.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/a.png" 60
focus_window "Orvane Lumara"
sleep 1
key() { xdotool key --clearmodifiers "$1"; sleep "${2:-0.6}"; }

echo "- ctrl-a, ctrl-c: the clipboard holds a.png as PNG"
key ctrl+a
key ctrl+c 1.5
xclip -selection clipboard -t TARGETS -o > "$work/targets" 2>/dev/null || true
grep -qx "image/png" "$work/targets" || fail "the clipboard offers $(tr '\n' ' ' < "$work/targets")"
xclip -selection clipboard -t image/png -o > "$work/copied.png"
diff=$(compare -metric AE "$files/a.png" "$work/copied.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the copied picture differs from a.png in $diff pixels"
echo "  copied picture matches"

echo "- b.png on the clipboard, ctrl-v pastes it as a layer"
xclip -selection clipboard -t image/png -i "$files/b.png" &
pids+=("$!")
sleep 0.5
key ctrl+v 3

echo "- ctrl-shift-n adds a layer, ctrl-e merges it into the pasted one"
key ctrl+shift+n
key ctrl+e 1
# The window's menu button, then by keys: Down to the menu's entry, Right into its submenu,
# Down to the row (and into a further submenu), Return.
menu() {
  xdotool mousemove --window "$win" 53 18 click 1
  sleep 0.8
  local i
  for i in $(seq 1 "$1"); do key Down 0.15; done
  shift
  while [ $# -gt 0 ]; do
    key Right 0.4
    for i in $(seq 2 "$1"); do key Down 0.15; done
    shift
  done
  key Return 1
}

echo "- Select ▸ Select layer pixels, Change selection ▸ Grow by 10 px, Save selection;"
echo "  Layer ▸ Mask ▸ From selection"
menu 5 12
menu 5 13 2
# The sheet opens with its amount field focused: replace the amount and commit it with Return
# (the field keeps that key), then Tab past Cancel to Apply and press it.
sleep 0.5
key ctrl+a 0.2
xdotool type --delay 40 "10"
key Return 0.4
key Tab 0.2
key Tab 0.2
key space 1.5
grep -qF "[DEBUG editor::sheets] closed" "$log" || fail "the Grow sheet did not close"
menu 5 5
sleep 1.5
menu 4 6 3
import -window root "$artifacts/commands.png"
echo "  screenshot: $artifacts/commands.png"

echo "- ctrl-shift-s saves r.psd"
before=$(windows)
xdotool key --clearmodifiers ctrl+shift+s
answer_file_dialog "$before" "no save dialog" "$files/r.psd"
wait_for "$log" "[INFO corvel_app::editor] saved $files/r.psd" 30

echo "- ag-psd lists the picture's layer and Pasted"
mkdir -p "$work/agpsd"
node "$root/tests/psd/write/agpsd_read.js" "$modules" "$files/r.psd" "$work/agpsd"
layers=$(node -e 'const t = require(process.argv[1]);
  console.log(t.layers.map(l => l.name + "@" + l.left + "," + l.top).join(" "));' \
  "$work/agpsd/tree.json")
echo "  layers: $layers"
[ "$layers" = "Layer 1@0,0 Pasted@100,70" ] || fail "unexpected layers in r.psd: $layers"
mask=$(node -e 'const t = require(process.argv[1]); const m = t.layers[1].mask;
  console.log(m ? [m.left, m.top, m.right, m.bottom, m.default].join(",") : "none");' \
  "$work/agpsd/tree.json")
echo "  mask of Pasted: $mask"
# Pasted covers 100,70 to 200,130; grown by 10 px its selection reaches 90,60 to 210,140.
[ "$mask" = "90,60,210,140,0" ] || fail "the mask from the grown selection reads $mask"
# Saved selections live in image resource 4078 beside the layers.
saved=$(node -e 'const b = require("fs").readFileSync(process.argv[1]);
  let at = 26; at += 4 + b.readUInt32BE(at);
  const end = at + 4 + b.readUInt32BE(at); at += 4; const names = [];
  while (at + 12 <= end && b.toString("latin1", at, at + 4) === "8BIM") {
    const id = b.readUInt16BE(at + 4); let p = at + 6; p += (b[p] + 2) & ~1;
    const size = b.readUInt32BE(p); p += 4;
    if (id === 4078) names.push(b.toString("utf8", p, p + size).includes("Saved selection 1"));
    at = p + ((size + 1) & ~1);
  }
  console.log(names.join(","));' "$files/r.psd")
[ "$saved" = "true" ] || fail "r.psd keeps no \"Saved selection 1\" (resource 4078: $saved)"
echo "  r.psd keeps Saved selection 1"
echo "ok"
