#!/usr/bin/env bash
# The editor window's own frame under Xvfb: `lumara a.png b.png` opens a frameless window whose
# title strip is the dark theme's #2a2a2d (screenshot in test-artifacts/editor-chrome.png), a
# drag of the strip's free space moves the window, the application menu opens from its button
# and works by keys (File ▸ Close changes the title when a document is open), and ctrl-q ends
# the program with status 0.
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
read -r gx gy _ _ < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')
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

import -window root "$artifacts/editor-chrome-before-quit.png"
echo "- ctrl-q ends the program with status 0"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+q
rc=0
for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor" 2>/dev/null; then fail "the editor is still running 10 s after ctrl-q"; fi
wait "$editor" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with status $rc"
echo "  ended with 0"
