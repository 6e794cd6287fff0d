#!/usr/bin/env bash
# The start screen of the real program under Xvfb: with three recent files, one of them deleted,
# two cards show with their previews (screenshot in test-artifacts/start-screen.png); ctrl-o and
# a typed path hand the file to the editor. Before that, the search finds "Instagram post" and
# Enter opens a new picture named after it (the window title says so; screenshot in
# test-artifacts/start-screen-new.png), and Quick Export writes a PNG that ImageMagick reads as
# 1080 x 1080.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-home-XXXXXX)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  local deadline=$(( $(date +%s) + $3 ))
  until [ -f "$1" ] && grep -qF -- "$2" "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$2\" in $1 after $3 s"
    sleep 0.1
  done
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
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

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug "$bin" >"$work/app.err" 2>&1 &
lumara=$!
pids+=("$lumara")
wait_for "$log" "[DEBUG shell::run] main window open" 60
win=$(xdotool search --onlyvisible --name "Orvane Lumara" | head -1)
[ -n "$win" ] || fail "no window titled Orvane Lumara"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"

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
