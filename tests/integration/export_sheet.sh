#!/usr/bin/env bash
# The export and new-picture sheets in the real program under Xvfb: a layered PSD opens;
# ctrl-shift-e opens "Export a copy"; JPEG, quality 70 and Size 50 % are chosen; "Export…" asks
# for a path in the save dialog; ImageMagick reads a JPEG of half the picture's size whose byte
# length equals the sheet's last estimate (from the trace log); the toast "Exported half.jpg." is
# on screen within 8 s and gone after them (the window's bottom band, compared). Then ctrl-n,
# "A4 print (300 ppi)" and "Create" give a tab titled "Untitled.psd". Screenshots in
# test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script export
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && tail -n 30 "$log" >&2; exit 1; }
size=${LUMARA_SCREEN:-1200x800}
start_xvfb "$size"
program_home
# A layered PSD: the program's own sample poster.
cp "$root/src/shell/home/samples/River days poster.psd" "$files/poster.psd"
read -r pw ph < <(identify -format '%w %h\n' "$files/poster.psd[0]")

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=trace "$bin" "$files/poster.psd" \
  >>"$work/editor.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[INFO corvel_app::editor] opened $files/poster.psd" 60
focus_window "Orvane Lumara"
sleep 0.5

# The newest "control <id> x y w h" line of the sheets: clicks the middle (or x + $2).
control() {
  grep -F "corvel_app::editor::sheets] control $1 " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'
}
click() {
  local at
  at=$(control "$1")
  [ -n "$at" ] || fail "no position of $1 in the log"
  read -r x y w h <<<"$at"
  local cx=$(( x + ${2:-$(( w / 2 ))} )) cy=$(( y + h / 2 ))
  xdotool mousemove "$cx" "$cy" click 1
  sleep 0.4
}
type_value() {
  click "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key --clearmodifiers Return
  sleep 0.5
}

echo "- ctrl-shift-e opens the export sheet"
xdotool key --clearmodifiers ctrl+shift+e
wait_for "$log" "control export-format " 20
sleep 0.5
echo "- JPEG, quality 70, Size 50 %"
click export-format 12
xdotool key --clearmodifiers Right
wait_for "$log" "control export-quality/value " 10
sleep 0.5
type_value export-quality/value 70
type_value export-scale/value 50
sleep 3  # the last estimate lands
import -window root "$artifacts/export-sheet-$size.png"
echo "  screenshot: $artifacts/export-sheet-$size.png"
estimate=$(grep -F "export estimate " "$log" | tail -1 | awk '{print $NF}')
[ -n "$estimate" ] || fail "no estimate in the log"

echo "- Export… asks for a path and writes the file"
before=$(windows)
click sheet-ok
answer_file_dialog "$before" "no save dialog after Export…" "$files/half.jpg"
wait_for "$log" "[INFO corvel_app::editor] exported $files/half.jpg" 60
exported_at=$(date +%s.%N)  # the toast "Exported half.jpg." shows from here on
read -r kind w h < <(identify -format '%m %w %h\n' "$files/half.jpg")
bytes=$(stat -c %s "$files/half.jpg")
echo "  $kind ${w}x$h, $bytes bytes, estimate $estimate"
[ "$kind" = JPEG ] || fail "the export is $kind, not JPEG"
[ "$w" = $(( (pw + 1) / 2 )) ] && [ "$h" = $(( (ph + 1) / 2 )) ] || fail "${w}x$h is not half of ${pw}x$ph"
[ "$bytes" = "$estimate" ] || fail "the file holds $bytes bytes, the sheet said $estimate"

echo "- the toast \"Exported half.jpg.\" shows within 8 s and is gone after them"
# The toast sits centred 20 px above the window's bottom edge, at most 560 px wide: the band
# below holds it and nothing else that changes while the program waits.
toast_band() {
  import -window "$win" "$work/window.png"
  cp "$work/window.png" "$artifacts/$2"
  convert "$work/window.png" -gravity South -crop 560x110+0+10 +repage "$work/$1"
}
# compare exits 1 when the pictures differ, which is what the first pair must do.
differing() { { compare -metric AE -fuzz 3% "$work/$1" "$work/$2" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'; }
seconds_since() { awk -v t0="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", now - t0 }'; }
sleep_until() { local s; s=$(awk -v t0="$1" -v at="$2" -v now="$(date +%s.%N)" 'BEGIN { d = t0 + at - now; printf "%.2f\n", (d > 0 ? d : 0) }'); sleep "$s"; }
sleep_until "$exported_at" 1.5  # past the toast's entrance
toast_band toast-shown.png "export-toast-$size.png"
shown_at=$(seconds_since "$exported_at")
echo "  screenshot ${shown_at} s after the export: $artifacts/export-toast-$size.png"
awk -v s="$shown_at" 'BEGIN { exit !(s < 7) }' || fail "the first screenshot came too late (${shown_at} s)"
sleep_until "$exported_at" 9.5
toast_band toast-gone.png "export-toast-gone-$size.png"
echo "  screenshot $(seconds_since "$exported_at") s after the export: $artifacts/export-toast-gone-$size.png"
sleep 1.5
toast_band toast-later.png "export-toast-later-$size.png"
gone=$(differing toast-shown.png toast-gone.png)
still=$(differing toast-gone.png toast-later.png)
echo "  the band changed in $gone pixels when the toast went, in $still afterwards"
[ "$gone" -gt 2000 ] || fail "no toast to be seen within 8 s, or it was still there after ($gone pixels)"
[ "$still" -lt 200 ] || fail "the band still changed after 9.5 s ($still pixels)"

echo "- ctrl-n, A4 print (300 ppi), Create"
xdotool windowactivate --sync "$win" 2>/dev/null || true
# The keys go to the focused editor: a click on the canvas's backdrop, beside the picture.
xdotool mousemove 1000 600 click 1
sleep 0.5
xdotool key --clearmodifiers ctrl+n
wait_for "$log" "control new-size-6 " 20
sleep 0.5
click new-size-6
sleep 0.5
import -window root "$artifacts/new-sheet-$size.png"
echo "  screenshot: $artifacts/new-sheet-$size.png"
click sheet-ok
deadline=$(( $(date +%s) + 20 ))
until xdotool search --onlyvisible --name "Untitled.psd" >/dev/null 2>&1; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no window titled Untitled.psd"
  sleep 0.3
done
echo "  the window is titled Untitled.psd"
