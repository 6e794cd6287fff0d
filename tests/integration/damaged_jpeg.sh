#!/usr/bin/env bash
# A JPEG cut short (`head -c 1717 photo.jpg > cut.jpg`) opened from the command line is
# refused: no tab, the log says "Damaged", and the window shows "The picture could not be
# opened." on one line (read with tesseract where it is installed; screenshot in
# test-artifacts/damaged-jpeg.png). The whole photo.jpg still opens.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script damagedjpeg

start_xvfb 1200x800
program_home
convert -size 640x480 plasma:fractal -seed 7 -quality 90 "$files/photo.jpg"
head -c 1717 "$files/photo.jpg" >"$files/cut.jpg"

echo "- lumara cut.jpg is refused as damaged"
start_lumara "$work/editor.err" "$files/cut.jpg"
wait_for "$log" "[INFO corvel_app::editor] not opened $files/cut.jpg: Damaged" 60
grep -qF "opened $files/cut.jpg" <(grep -v "not opened" "$log") &&
  fail "cut.jpg was opened as a picture"
sleep 1.5
shot=$artifacts/damaged-jpeg.png
import -window root "$shot"
echo "  screenshot: $shot"
if command -v tesseract >/dev/null 2>&1; then
  # The toast is light text on a dark band centred 20 px above the window's bottom edge:
  # that band alone, enlarged and inverted for the reader; its text may wrap.
  convert "$shot" -crop 400x80+400+710 +repage -resize 300% -colorspace Gray -negate "$work/ocr.png"
  text=$(tesseract "$work/ocr.png" - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
  # The toast's close button reads as an "x" where the text wraps.
  grep -qiE "picture could not be (x )?opened" <<<"$text" ||
    fail "no \"The picture could not be opened.\" on the screen; OCR read: $text"
  echo "  on screen: The picture could not be opened."
  # A short notice stands on one line: its card (the rows of dark pixels in the band's middle
  # columns) is one line of 18 px with its padding and shadow (some 47 px; two lines make 63).
  rows=$(convert "$shot" -crop 20x110+590+690 +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk '$2 < 70 && $3 < 70 && $4 < 70 { r[$1] = 1 } END { print length(r) }')
  echo "  the notice's card is $rows px high"
  [ "$rows" -ge 36 ] && [ "$rows" -le 54 ] || fail "the short notice's card is $rows px high, not one line"
else
  echo "  tesseract is not installed: the log line stands for the screen"
fi

echo "- the whole photo.jpg opens"
kill -KILL "$lumara_pid"
wait "$lumara_pid" 2>/dev/null || true
start_lumara "$work/editor.err" "$files/photo.jpg"
wait_for "$log" "[INFO corvel_app::editor] opened $files/photo.jpg" 60
