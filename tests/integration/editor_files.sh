#!/usr/bin/env bash
# Pictures in and out of the real program under Xvfb: `lumara a.png` opens a tab; ctrl-shift-p
# places b.png through the file dialog; once the autosave journal holds the work the program is
# killed; the next start offers "Recover unsaved work?" (screenshot in
# test-artifacts/editor-files-recover.png); Open brings back "a.png (recovered)", ctrl-shift-s
# saves it as r.psd; ag-psd lists both layers and ImageMagick reads the merged image as b.png
# centred over a.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script files
modules=$root/.deps/node-psd/node_modules
[ -d "$modules/ag-psd" ] || fail "ag-psd is missing in $modules (scripts/setup.d fetches it)"

start_xvfb 1200x800
program_home
convert -size 300x200 gradient:red-blue -depth 8 "PNG24:$files/a.png"
convert -size 100x60 xc:"#20c040" -depth 8 "PNG24:$files/b.png"

start() {
  start_lumara "$work/editor.err" "$@"
  editor=$lumara_pid
}
focus_main() {
  local win
  focus_window "Orvane Lumara"
  sleep 0.5
}
# Presses the keys that open a file dialog, waits for it, types a path into it and accepts it.
answer_dialog() {
  local before
  before=$(windows)
  xdotool key --clearmodifiers "$1"
  answer_file_dialog "$before" "no dialog after $1" "$2"
}

echo "- lumara a.png opens the picture in a tab"
start "$files/a.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/a.png" 60
focus_main

echo "- ctrl-shift-p places b.png through the dialog"
answer_dialog ctrl+shift+p "$files/b.png"

echo "- the autosave journal keeps the work; the program is killed"
recovery=$data/com.orvane.corvel/recovery
deadline=$(( $(date +%s) + 90 ))
until find "$recovery" -name '*.journal' -type d 2>/dev/null | grep -q . &&
      find "$recovery" -name '[0-9]*.json' 2>/dev/null | grep -q .; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no journal entry in $recovery after 90 s"
  sleep 0.5
done
kill -KILL "$editor"
wait "$editor" 2>/dev/null || true

echo "- the next start offers the kept work"
start
wait_for "$log" "[DEBUG shell::run] main window open" 60
sleep 2
import -window root "$artifacts/editor-files-recover.png"
echo "  screenshot: $artifacts/editor-files-recover.png"
xdotool key --clearmodifiers Return
wait_for "$log" "[INFO corvel_app::editor] recovered a.png (recovered)" 30

echo "- ctrl-shift-s saves it as r.psd"
focus_main
answer_dialog ctrl+shift+s "$files/r.psd"
wait_for "$log" "[INFO corvel_app::editor] saved $files/r.psd" 30

echo "- ag-psd lists both layers"
mkdir -p "$work/agpsd"
node "$root/tests/psd/write/agpsd_read.js" "$modules" "$files/r.psd" "$work/agpsd"
layers=$(node -e 'const t = require(process.argv[1]);
  console.log(t.layers.map(l => l.name + "@" + l.left + "," + l.top).join(" "));' \
  "$work/agpsd/tree.json")
echo "  layers: $layers"
[ "$(wc -w <<<"$layers")" = 2 ] || fail "r.psd holds \"$layers\", not two layers"
grep -q "@0,0 b@100,70$" <<<"$layers" || fail "unexpected layers in r.psd: $layers"

echo "- its merged image is b.png centred over a.png"
convert "$files/a.png" "$files/b.png" -gravity center -compose over -composite "$work/expected.png"
convert "$files/r.psd[0]" -alpha off "$work/merged.png"
diff=$(compare -metric AE -fuzz 0.4% "$work/expected.png" "$work/merged.png" null: 2>&1 || true)
[ "$diff" = 0 ] || fail "the merged image differs from the expected one in $diff pixels"
echo "  merged image matches"
