#!/usr/bin/env bash
# The editor as the document host of the real program under Xvfb: a second launch hands its
# paths to the editor, which opens each in a tab; ctrl-w closes the unchanged tabs and, with no
# document left, ends the program with status 0 (screenshot in test-artifacts/editor-core.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script editor

start_xvfb 1200x800
program_home
convert -size 8x8 xc:red "$work/files/a.png"
convert -size 8x8 xc:blue "$work/files/b.png"

start_lumara "$work/editor.err"
editor=$lumara_pid
wait_for "$log" "[DEBUG shell::run] main window open" 60

echo "- a second launch hands its two paths to the editor"
HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=offscreen "$bin" "$work/files/a.png" "$work/files/b.png" ||
  fail "the handing launch ended with $?"
wait_for "$log" "[INFO corvel_app::editor] open $work/files/b.png" 10
grep -qF "[INFO corvel_app::editor] open $work/files/a.png" "$log" || fail "a.png did not reach the editor"
wait_for "$log" "[INFO corvel_app::editor] opened $work/files/a.png" 20
wait_for "$log" "[INFO corvel_app::editor] opened $work/files/b.png" 20

sleep 1
import -window root "$artifacts/editor-core.png"
echo "  screenshot: $artifacts/editor-core.png"

echo "- ctrl-w closes the two unchanged documents, then ends the program with status 0"
focus_window "Orvane Lumara"
sleep 0.5
for _ in 1 2 3; do xdotool key --clearmodifiers ctrl+w; sleep 0.5; done
rc=0
for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor" 2>/dev/null; then fail "the editor is still running 10 s after ctrl-w"; fi
wait "$editor" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with status $rc"
echo "  ended with 0"
