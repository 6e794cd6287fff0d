#!/usr/bin/env bash
# A failed export under Xvfb names the user's file, never the hidden temporary: `lumara a.png`,
# ctrl-alt-shift-w (Quick Export) and "/sys/lumara-export.png" typed into the save dialog, a
# folder the system lets nobody write into (root included); the toast reads "The export failed:
# you may not write into the folder of lumara-export.png" (OCR, pointer parked), with no ".tmp"
# in it. Screenshot: test-artifacts/export-failure.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script exportfail
[ -d /sys ] && ! touch /sys/lumara-probe 2>/dev/null || {
  echo "export failure: skipped (/sys is missing or writable here)"
  exit 0
}
start_xvfb 1200x800
program_home
convert -size 300x200 gradient:red-blue -depth 8 "PNG24:$files/a.png"

start_lumara "$work/editor.err" "$files/a.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/a.png" 60
focus_window "Orvane Lumara"
sleep 0.5

echo "- Quick Export into /sys"
before=$(windows)
xdotool key --clearmodifiers ctrl+alt+shift+w
answer_file_dialog "$before" "no export dialog" "/sys/lumara-export.png"
wait_for "$log" "not exported /sys/lumara-export.png" 30
xdotool mousemove --sync 0 0
sleep 1
shot=$artifacts/export-failure.png
import -window root "$shot"
echo "  screenshot: $shot"
convert "$shot" -colorspace Gray -resize 200% "$work/ocr.png"
words=$(tesseract "$work/ocr.png" - --psm 11 2>/dev/null | tr '\n' ' ' | tr -s ' ')
echo "  read: $words"
for w in "export failed" "may not write" "folder of lumara-export.png"; do
  grep -qF "$w" <<<"$words" || fail "the toast does not say \"$w\""
done
! grep -qF ".tmp" <<<"$words" || fail "the toast names the temporary"
echo "export failure: the toast names lumara-export.png"
