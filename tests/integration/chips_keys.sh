#!/usr/bin/env bash
# The colour chips and the editor's keys in the real program under Xvfb: `lumara pic.png` on a
# green picture; the Picker (I) and a click on the picture make the main chip green (a pixel of
# the screenshot). Then the keys the editor binds in its window come back after every card that
# closes: Levels (ctrl-l) closed by Escape, then ctrl-shift-s opens the save dialog; a typed
# Brush size abandoned with Escape gives the tool letters back to the canvas (E picks the
# Eraser, the field keeps its number); a closed question (ctrl-w on the painted picture, then
# Cancel) leaves ctrl-shift-s working. The pointer stays parked off the chips while each
# screenshot is taken. Screenshots in test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script chips
# "r g b" of one screen pixel.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' ' | sed 's/^ //'; }
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1200x800
program_home
convert -size 400x300 xc:'rgb(30,200,60)' "$work/files/pic.png"

log_level=trace start_lumara "$work/editor.err" "$work/files/pic.png"
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "] control fg-chip " 10
focus_window
sleep 1.5
window_origin
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
# The pointer rests over the canvas's empty corner, away from the chips and the picture.
# The canvas fills the room under the options bar down to the 28 px status bar.
read -r bx by bw bh < <(grep -F "] control context " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[ -n "${bh:-}" ] || fail "no trace line places the options bar"
wh=$(xdotool getwindowgeometry --shell "$win" | awk -F= '/^HEIGHT=/{print $2}')
cx=$bx cy=$((by + bh)) cw=$bw ch=$((wh - by - bh - 28))
park() { xdotool mousemove --sync $((gx + cx + 20)) $((gy + cy + ch - 20)); sleep 0.5; }
shot() { import -window root "$artifacts/chips-$1.png"; echo "  screenshot: $artifacts/chips-$1.png"; }
# The main chip's middle, where the second chip does not reach.
read -r fx fy fw fh < <(grep -F "] control fg-chip " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
chip_x=$((gx + fx + fw / 2 - 4)) chip_y=$((gy + fy + fh / 2 - 4))
# await_dialog BEFORE WHY SHOT: waits for one more window than BEFORE (the save dialog), or
# saves the screenshot SHOT and fails with WHY.
await_dialog() {
  local deadline=$(( $(date +%s) + 10 ))
  until [ "$(windows)" -gt "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { shot "$3"; fail "$2"; }
    sleep 0.2
  done
}
close_dialog() { key Escape; sleep 0.5; }

echo "- the Picker's click on the green picture makes the main chip green"
park
shot start
[ "$(pixel_at "$artifacts/chips-start.png" $chip_x $chip_y)" = "0 0 0" ] || fail "the main chip does not start black"
key i
xdotool mousemove --sync $((gx + cx + cw / 2)) $((gy + cy + ch / 2)) click 1
park
# A loaded machine may take a few frames to show the pick: look again for up to 5 s.
for _ in $(seq 1 10); do
  shot picked >/dev/null
  chip=$(pixel_at "$artifacts/chips-picked.png" $chip_x $chip_y)
  [ "$chip" = "30 200 60" ] && break
  sleep 0.5
done
echo "  screenshot: $artifacts/chips-picked.png"
echo "  the main chip reads $chip"
[ "$chip" = "30 200 60" ] || fail "the main chip shows $chip, not the picked 30 200 60"

echo "- after Levels closes by Escape, ctrl-shift-s opens the save dialog"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 10
sleep 0.5
key Escape
wait_for "$log" "[DEBUG editor::sheets] dismissed" 10
sleep 0.5
before=$(windows)
key ctrl+shift+s
await_dialog "$before" "ctrl-shift-s opened no save dialog after Levels closed" after-levels
shot save-after-levels
close_dialog

echo "- Escape in a typed Brush size gives the tool letters back to the canvas"
key b
read -r sx sy sw sh < <(grep -F "] control size " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[ -n "${sh:-}" ] || fail "the bar logged no place of the size field"
xdotool mousemove --sync $((gx + sx + sw / 2)) $((gy + sy + sh / 2)) click 1
sleep 0.3
key ctrl+a
xdotool type --delay 30 45
sleep 0.3
key Escape
# The Eraser's rail button, whose face changes when it becomes the active tool.
read -r ex ey ew eh < <(grep -F "] control rail-eraser " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
[ -n "${eh:-}" ] || fail "the rail logged no place of the Eraser"
park
shot typed-escape
idle=$(pixel_at "$artifacts/chips-typed-escape.png" $((gx + ex + 6)) $((gy + ey + eh / 2)))
key e
park
shot escape-e
active=$(pixel_at "$artifacts/chips-escape-e.png" $((gx + ex + 6)) $((gy + ey + eh / 2)))
echo "  the Eraser's button: $idle before E, $active after"
! grep -qF "option size 45" "$log" || fail "the size typed before Escape was taken"
[ "$idle" != "$active" ] || fail "E after Escape did not choose the Eraser (typed into the field?)"

echo "- after a question closes, ctrl-shift-s opens the save dialog"
key b
xdotool mousemove --sync $((gx + cx + cw / 2 - 80)) $((gy + cy + ch / 2)) mousedown 1
for step in 1 2 3 4 5 6; do xdotool mousemove --sync $((gx + cx + cw / 2 - 80 + step * 25)) $((gy + cy + ch / 2 + step * 4)); sleep 0.05; done
xdotool mouseup 1
park
key ctrl+w
sleep 1
shot question
key Escape
sleep 0.5
before=$(windows)
key ctrl+shift+s
await_dialog "$before" "ctrl-shift-s opened no save dialog after the question closed" after-question
shot save-after-question
close_dialog
echo "PASS"
