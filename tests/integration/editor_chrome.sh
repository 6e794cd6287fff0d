#!/usr/bin/env bash
# The editor window's own frame under Xvfb: `lumara a.png b.png` opens a frameless window whose
# title strip is the dark theme's #2a2a2d (screenshot in test-artifacts/editor-chrome.png), a
# drag of the strip's free space moves the window, the application menu opens from its button
# and works by keys (File ▸ Close changes the title when a document is open). With the picture
# left edited by a new layer, ctrl-q asks whether to save it: a click on Cancel and Escape each
# keep the program running, and Tab to "Don't Save" with Return ends it with status 0
# (test-artifacts/editor-chrome-quit-question.png); without a document ctrl-q ends it at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script chrome
[ -n "${CHROME_KEEP_LOG:-}" ] && trap 'cp "$log" "$CHROME_KEEP_LOG" 2>/dev/null; cleanup' EXIT
# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

start_xvfb 1200x800
program_home
printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 8x8 xc:red "$work/files/a.png"
convert -size 8x8 xc:blue "$work/files/b.png"

start_lumara "$work/editor.err" "$work/files/a.png" "$work/files/b.png"
editor=$lumara_pid
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
focus_window
sleep 1

echo "- the window draws its own title strip in the dark theme"
import -window root "$artifacts/editor-chrome.png"
echo "  screenshot: $artifacts/editor-chrome.png"
window_origin
read -r dx dy dw dh <<<"$(rect_of title-bar-drag)"
[ -n "${dw:-}" ] || fail "the frame logged no layout of title-bar-drag"
strip=$(pixel_at "$artifacts/editor-chrome.png" $((gx + dx + dw / 2)) $((gy + 4)))
[ "${strip,,}" = "#2a2a2d" ] || fail "the strip is $strip, not #2a2a2d"
echo "  strip $strip"

echo "- a drag of the strip's free space moves the window"
read -r dx dy dw dh <<<"$(rect_of title-bar-drag)"
sx=$((gx + dx + dw / 2)) sy=$((gy + dy + 8))
xdotool mousemove --sync "$sx" "$sy" mousedown 1
for step in 1 2 3 4 5; do xdotool mousemove --sync $((sx + step * 20)) $((sy + step * 10)); sleep 0.05; done
xdotool mouseup 1
sleep 0.5
read -r nx ny _ _ < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')
[ "$nx" != "$gx" ] || [ "$ny" != "$gy" ] || fail "the window stayed at $gx,$gy"
echo "  moved from $gx,$gy to $nx,$ny"
gx=$nx gy=$ny

open_app_menu() {
  read -r mx my mw mh <<<"$(rect_of app-menu)"
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  sleep 0.6
}
title_before=$(xdotool getwindowname "$win")
if [ "$title_before" != "Orvane Lumara" ]; then
  echo "- File ▸ Close by keys changes the window title"
  open_app_menu
  import -window root "$artifacts/editor-chrome-menu.png"
  # File is the first submenu; Close follows New Picture…, Show Start Screen, Open… and Open
  # Recent (the opened files are recent ones), or comes one earlier without a recent list.
  xdotool key --clearmodifiers Down Right Down Down Down Down Return
  sleep 0.8
  title_after=$(xdotool getwindowname "$win")
  if [ "$title_after" = "$title_before" ]; then
    xdotool key --clearmodifiers Escape Escape
    open_app_menu
    xdotool key --clearmodifiers Down Right Down Down Down Return
    sleep 0.8
    title_after=$(xdotool getwindowname "$win")
  fi
  [ "$title_after" != "$title_before" ] || fail "File ▸ Close left the title at \"$title_after\""
  echo "  title \"$title_before\" -> \"$title_after\""
else
  # Without a document File ▸ Close would end the program; Help ▸ About shows the same road
  # (menu button, keys, the command reaching its handler).
  echo "- no document open: Help ▸ About by keys from the application menu"
  open_app_menu
  import -window root "$artifacts/editor-chrome-menu.png"
  xdotool key --clearmodifiers Up Right Down Down Return  # Help ▸ About
  sleep 0.8
  xdotool search --onlyvisible --name "About Orvane Lumara" >/dev/null || fail "no About box"
  echo "  the About box shows"
  xdotool key --clearmodifiers Escape
  sleep 0.3
fi

alive() { kill -0 "$editor" 2>/dev/null; }
prompts() { grep -cF "[DEBUG ui::components] prompt editor-prompt " "$log" || true; }
# ctrl-q, then waits for the unsaved-changes question to be placed; its place is left in
# $qx $qy $qw $qh (screen coordinates).
ask_quit() {
  local n deadline=$(( $(date +%s) + 10 ))
  n=$(prompts)
  xdotool key --clearmodifiers ctrl+q
  until [ "$(prompts)" -gt "$n" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "ctrl-q asked nothing about the edited picture"
    sleep 0.1
  done
  sleep 0.8
  read -r qx qy qw qh < <(grep -F "[DEBUG ui::components] prompt editor-prompt " "$log" | tail -1 |
    awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
}
if [ "$title_before" != "Orvane Lumara" ]; then
  echo "- an edited picture: ctrl-q asks; Cancel by mouse and Escape keep the program running"
  # ctrl-shift-n (a new layer) edits the picture.
  xdotool key --clearmodifiers ctrl+shift+n
  sleep 0.8
  ask_quit
  import -window root "$artifacts/editor-chrome-quit-question.png"
  # Cancel is the last of the question's three buttons, at its right end.
  xdotool mousemove --sync $((qx + qw - 59)) $((qy + qh - 30)) click 1
  sleep 1.5
  alive || fail "Cancel on the question ended the program"
  ask_quit
  xdotool key --clearmodifiers Escape
  sleep 1.5
  alive || fail "Escape on the question ended the program"
  echo "  the program runs on after Cancel and after Escape"
  echo "- ctrl-q, Tab to Don't Save and Return end the program with status 0"
  ask_quit
  xdotool key --clearmodifiers Tab
  sleep 0.3
  xdotool key --clearmodifiers Return
else
  import -window root "$artifacts/editor-chrome-before-quit.png"
  echo "- ctrl-q ends the program with status 0"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  xdotool key --clearmodifiers ctrl+q
fi
rc=0
for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor" 2>/dev/null; then fail "the editor is still running 10 s after ctrl-q"; fi
wait "$editor" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with status $rc"
echo "  ended with 0"
