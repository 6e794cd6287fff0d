#!/usr/bin/env bash
# The file dialog speaks the program's language, not the system's locale: in the German program
# under Xvfb (1600 x 1000, the system's locale C), ctrl-o over the start screen and a folder
# typed into the dialog show its file list with German kinds ("JPEG-Bild", "Ordner"), German
# sizes ("Byte") and German dates (29.12.26), read back from the screen by OCR. Screenshot in
# test-artifacts/file-dialog-language-de.png. With the argument --openbox the program runs under
# that window manager.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script file-dialog-language
for t in Xvfb xdotool import convert tesseract; do command -v $t >/dev/null || fail "$t is missing"; done

program_home
mkdir -p "$files/Alben"
convert -size 64x48 xc:'#3366cc' "$files/strand.jpg"
: >"$files/leer.jpg"
touch -d "2026-12-29 10:05" "$files/strand.jpg" "$files/leer.jpg" "$files/Alben"
printf '{"language": "de", "welcomed": true}\n' >"$data/com.orvane.corvel/preferences.json"
export LC_ALL=C LANG=C

start_xvfb 1600x1000
if [ "${1:-}" = --openbox ]; then
  command -v openbox >/dev/null || fail "openbox is missing"
  start_openbox
fi
open_on_screen "$work/err" "[DEBUG shell::run] main window open"
sleep 1

echo "- ctrl-o, then the folder typed into the dialog"
before=$(windows)
xdotool key --clearmodifiers ctrl+o
answer_file_dialog "$before" "ctrl-o opened no file dialog" "$files/"
xdotool mousemove --sync 0 0
sleep 2
shot=$artifacts/file-dialog-language-de.png
import -window root "$shot"
echo "  screenshot: $shot"
# Twice the size reads the small type of the list better.
convert "$shot" -resize 200% "$work/big.png"
text=$(tesseract "$work/big.png" - 2>/dev/null)
for word in "JPEG-Bild" "Ordner" "Byte" "29.12.26"; do
  grep -qF -- "$word" <<<"$text" || fail "the dialog shows no \"$word\"; OCR read: $(tr '\n' ' ' <<<"$text")"
done
for word in "JPEG image" "bytes" "Folder"; do
  ! grep -qF -- "$word" <<<"$text" || fail "the German dialog still says \"$word\""
done
echo "PASS"
