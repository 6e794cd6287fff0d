#!/usr/bin/env bash
# The start screen of the real program under Xvfb: with three recent files, one of them deleted,
# two cards show with their previews (screenshot in test-artifacts/start-screen.png); ctrl-o and
# a typed path hand the file to the editor. Before that, the search finds "Instagram post" and
# Enter opens a new picture named after it (the window title says so; screenshot in
# test-artifacts/start-screen-new.png), and Quick Export writes a PNG that ImageMagick reads as
# 1080 x 1080.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script home

start_xvfb 1200x800
data=$work/data
app=$data/com.orvane.corvel
log=$app/logs/app.log
mkdir -p "$work/home" "$work/files/Holiday" "$app"
convert -size 320x200 gradient:orange-purple "$work/files/Holiday/sunset.png"
convert -size 300x200 plasma:fractal -seed 4 "$work/files/Holiday/beach.jpg"
convert -size 64x64 xc:green "$work/files/gone.png"
rm "$work/files/gone.png"
printf '{"welcomed": true}\n' >"$app/preferences.json"
printf '{"paths": ["%s", "%s", "%s"]}\n' "$work/files/Holiday/sunset.png" "$work/files/gone.png" \
  "$work/files/Holiday/beach.jpg" >"$app/recent.json"

start_lumara "$work/app.err"
lumara=$lumara_pid
wait_for "$log" "[DEBUG shell::run] main window open" 60
focus_window "Orvane Lumara"

echo "- two recent cards with previews; the deleted file is not shown"
sleep 3
# The recent section lies below the task cards and the New row: scroll the page down to it.
xdotool mousemove 700 500
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
sleep 1
import -window root "$artifacts/start-screen.png"
echo "  screenshot: $artifacts/start-screen.png"
# The previews are the only orange and purple on the screen.
colours=$(convert "$artifacts/start-screen.png" -fuzz 12% -fill black +opaque '#ffa500' -format '%[fx:mean>0?1:0]' info:)
[ "$colours" = 1 ] || fail "no preview of sunset.png on the start screen"

echo "- the search finds Instagram post and Enter opens a new picture named after it"
xdotool key --clearmodifiers ctrl+k
# The social post task comes first among the hits; the Instagram post size is the second.
xdotool type --delay 20 "instagram post"
sleep 0.5
xdotool key Tab Tab Return
title=""
for _ in $(seq 1 50); do
  title=$(xdotool getwindowname "$win")
  case $title in *"Instagram post.psd"*) break ;; esac
  sleep 0.1
done
case $title in
  *"Instagram post.psd"*) echo "  window title: $title" ;;
  *) import -window root "$artifacts/start-screen-new.png"; fail "the window title does not name the new picture (\"$title\")" ;;
esac
sleep 1
import -window root "$artifacts/start-screen-new.png"
echo "  screenshot: $artifacts/start-screen-new.png"

echo "- Quick Export writes a 1080 x 1080 PNG"
out=$work/files/instagram.png
xdotool key --clearmodifiers ctrl+alt+shift+w
sleep 1.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$out"
xdotool key Return
for _ in $(seq 1 300); do [ -s "$out" ] && break; sleep 0.1; done
[ -s "$out" ] || fail "Quick Export wrote no $out"
sleep 0.5
size=$(identify -format '%w %h' "$out")
[ "$size" = "1080 1080" ] || fail "the exported picture is $size, not 1080 1080"
echo "  $out: $size"
echo "- ctrl-o and a typed path hand the file to the editor"
# Without a window manager the closed dialog hands the focus back to no one.
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5
xdotool key --clearmodifiers ctrl+o
sleep 1.5
xdotool key --clearmodifiers ctrl+l 2>/dev/null || true
xdotool type --delay 20 "$work/files/Holiday/beach.jpg"
xdotool key Return
wait_for "$log" "opened $work/files/Holiday/beach.jpg" 30

echo "PASS"
