#!/usr/bin/env bash
# The start after a crash, under Xvfb, read back by OCR: `lumara a.png` on a new data folder,
# a placed picture, the autosave journal, kill -9; the next start asks "Recover unsaved work?"
# alone and centred on the window, without the welcome (test-artifacts/start-recovery.png); a
# click on Open brings back "a.png (recovered)"; ctrl-shift-h then shows the start screen with
# the welcome, which Escape skips, and the recovered picture in the screen's tab strip
# (start-recovery-home.png); a click on that tab goes back to it. Beside the real entry stand
# three that a damaged or hostile folder may hold: a journal whose state file is a pipe, one
# whose state file is a link to /dev/zero, and a copy of the real journal whose chunks are links
# to /dev/zero. Open refuses each at once with its notice while a.png comes back, and ctrl-q then
# ends the program within seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script start-recovery

start_xvfb 1200x800
program_home
convert -size 300x200 gradient:red-blue -depth 8 "PNG24:$files/a.png"
convert -size 100x60 xc:"#20c040" -depth 8 "PNG24:$files/b.png"

shot() { import -window root "$artifacts/$1"; echo "  screenshot: $artifacts/$1"; }
# ocr IMAGE: the words tesseract reads, one "left top width height text" line each.
# The screen is read at twice its size, which the small button labels need.
ocr() {
  convert "$1" -resize 200% "$work/ocr.png"
  tesseract "$work/ocr.png" - tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $12 != "" && $11 > 30 {print int($7 / 2), int($8 / 2), int($9 / 2), int($10 / 2), $12}'
}
# word_centre IMAGE WORD: "x y" of the first word read as WORD, or nothing.
word_centre() { ocr "$1" | awk -v w="$2" '$5 == w && !found {print int($1 + $3 / 2), int($2 + $4 / 2); found = 1}'; }
has_words() {
  local text
  text=$(ocr "$1" | awk '{print $5}' | tr '\n' ' ')
  [[ "$text" == *"$2"* ]]
}

echo "- lumara a.png; a placed picture; the journal keeps it; kill -9"
start_lumara "$work/editor.err" "$files/a.png"
editor=$lumara_pid
wait_for "$log" "[INFO corvel_app::editor] opened $files/a.png" 60
focus_window "Orvane Lumara"
sleep 0.5
before=$(windows)
xdotool key --clearmodifiers ctrl+shift+p
answer_file_dialog "$before" "no dialog after ctrl-shift-p" "$files/b.png"
recovery=$data/com.orvane.corvel/recovery
deadline=$(( $(date +%s) + 90 ))
until find "$recovery" -name '*.journal' -type d 2>/dev/null | grep -q . &&
      find "$recovery" -name '[0-9]*.json' 2>/dev/null | grep -q .; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no journal entry in $recovery after 90 s"
  sleep 0.5
done
kill -KILL "$editor"
wait "$editor" 2>/dev/null || true
grep -q '"welcomed": true' "$data/com.orvane.corvel/preferences.json" 2>/dev/null &&
  fail "the welcome was answered before the crash"

echo "- entries that are not plain files beside the real one"
kept=$(find "$recovery" -name '[0-9]*.json' | head -1)
instance=$(dirname "$kept")
journal=${kept%.json}.journal
odd_entry() {
  printf '{"name": "%s", "original": null, "saved_at": 1}' "$2" >"$instance/$1.json"
  mkdir -p "$instance/$1.journal"
}
odd_entry 90 pipe.png
mkfifo "$instance/90.journal/state.json"
odd_entry 91 zero.png
ln -s /dev/zero "$instance/91.journal/state.json"
if [ -z "${PLANT_NO_CHUNK_LINKS:-}" ]; then
  odd_entry 92 chunks.png
  cp -r "$journal/." "$instance/92.journal/"
  for c in "$instance/92.journal/chunks/"*; do rm "$c"; ln -s /dev/zero "$c"; done
  odd=3
else
  odd=2
fi

echo "- the next start asks about the kept work first, alone and centred"
start_lumara "$work/editor2.err"
wait_for "$log" "[DEBUG shell::run] main window open" 60
sleep 2.5
shot start-recovery.png
has_words "$artifacts/start-recovery.png" "Recover unsaved work?" || fail "no recovery question on the screen"
has_words "$artifacts/start-recovery.png" "Welcome to" && fail "the welcome stands with the question"
# Centred: the box the question logs its place for stands on the window's middle, and its
# answers are on the screen. Open is as far left of Discard as Later is right (its own label
# sits in the default button's frame, which OCR misreads).
read -r bx by bw bh < <(grep -F "[DEBUG ui::components] prompt editor-prompt " "$log" | tail -1 |
  awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}') || true
[ -n "${bh:-}" ] || fail "the question logged no place"
echo "  the question at $bx,$by, $bw x $bh"
cx=$(( bx + bw / 2 )) cy=$(( by + bh / 2 ))
[ "$cx" -ge 596 ] && [ "$cx" -le 604 ] && [ "$cy" -ge 396 ] && [ "$cy" -le 404 ] ||
  fail "the question's middle is $cx,$cy, not the window's centre 600,400"
# The answers are read in the question's neighbourhood alone: what the start screen shows
# around it changes how tesseract splits the page, and it once lost "Later" that way.
mx=$(( bx > 40 ? bx - 40 : 0 )) my=$(( by > 40 ? by - 40 : 0 ))
convert "$artifacts/start-recovery.png" -crop "$(( bw + 80 ))x$(( bh + 80 ))+$mx+$my" +repage \
  "$work/question.png"
read -r dx dy < <(word_centre "$work/question.png" "Discard") || true
read -r lx ly < <(word_centre "$work/question.png" "Later") || true
[ -n "${dx:-}" ] && dx=$(( dx + mx )) dy=$(( dy + my ))
[ -n "${lx:-}" ] && lx=$(( lx + mx )) ly=$(( ly + my ))
[ -n "${dx:-}" ] && [ -n "${lx:-}" ] || fail "the question's answers were not read"
[ "$dx" -gt "$bx" ] && [ "$lx" -lt $(( bx + bw )) ] && [ "$dy" -gt "$by" ] &&
  [ "$dy" -lt $(( by + bh )) ] || fail "the answers stand outside the question"
ox=$(( 2 * dx - lx )) oy=$dy

echo "- a click on Open brings the work back"
xdotool mousemove "$ox" "$oy" click 1
wait_for "$log" "[INFO corvel_app::editor] recovered a.png (recovered)" 30
deadline=$(( $(date +%s) + 10 ))
until [ "$(grep -cF "[WARN corvel_app::editor] an autosave journal could not be read: " "$log")" -ge "$odd" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the entries that are not plain files were not refused within 10 s"
  sleep 0.2
done
grep -F "an autosave journal could not be read" "$log" | grep -c "is not a regular file" | grep -qx "$odd" ||
  fail "an odd entry was refused for another reason"
sleep 1
shot start-recovery-open.png
# The notice stands light on dark at the window's foot: read there, negated.
convert "$artifacts/start-recovery-open.png" -gravity south -crop 1200x90+0+0 +repage -negate \
  -resize 200% "$work/notice.png"
tesseract "$work/notice.png" - 2>/dev/null | grep -q "could not be opened" ||
  fail "no notice of the entries that could not be read"

echo "- ctrl-shift-h shows the start screen with the welcome; Escape skips it; the tab leads back"
focus_window "Orvane Lumara"
xdotool mousemove 1190 790
xdotool key --clearmodifiers ctrl+shift+h
sleep 1.5
shot start-recovery-welcome.png
has_words "$artifacts/start-recovery-welcome.png" "Welcome to" || fail "no welcome over the start screen"
xdotool key --clearmodifiers Escape
sleep 1
shot start-recovery-home.png
grep -q '"welcomed": true' "$data/com.orvane.corvel/preferences.json" || fail "Escape did not skip the welcome"
has_words "$artifacts/start-recovery-home.png" "What would you like to do?" || fail "no start screen after ctrl-shift-h"
read -r tx ty < <(word_centre "$artifacts/start-recovery-home.png" "(recovered)") || true
[ -n "${tx:-}" ] || fail "the recovered picture is not in the start screen's tab strip"
xdotool mousemove "$tx" "$ty" click 1
sleep 1
shot start-recovery-back.png
has_words "$artifacts/start-recovery-back.png" "What would you like to do?" && fail "the tab did not lead back"
echo "  back on a.png (recovered)"

echo "- ctrl-q, Tab to Don't Save and Return end the program within seconds"
focus_window "Orvane Lumara"
xdotool key --clearmodifiers ctrl+q
sleep 1.5
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool key --clearmodifiers Return
ended_cleanly "$lumara_pid" ctrl-q
echo "  ended"
