#!/usr/bin/env bash
# The canvas tools in the real program under Xvfb: `lumara white.png` opens a white picture; B
# and an xdotool drag paint a black stroke; C shows the crop frame, a drag of its bottom-right
# corner shrinks it and Enter crops; Quick Export writes a PNG to a typed path. ImageMagick then
# finds black along the stroke and a picture smaller by the drag. Screenshot in
# test-artifacts/tools-basic.png.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-tools-XXXXXX)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && tail -n 20 "$log" >&2; exit 1; }
wait_for() {
  local deadline=$(( $(date +%s) + $3 ))
  until [ -f "$1" ] && grep -qF -- "$2" "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$2\" in $1 after $3 s"
    sleep 0.2
  done
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
files=$work/files
mkdir -p "$work/home" "$files"
convert -size 400x300 xc:white -depth 8 "PNG24:$files/white.png"

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug "$bin" "$files/white.png" \
  >>"$work/editor.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[INFO corvel_app::editor] opened $files/white.png" 60
win=$(xdotool search --onlyvisible --name "Orvane Lumara" | head -1)
[ -n "$win" ] || fail "no window titled Orvane Lumara"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1.5

# Where the picture lies on the screen: the canvas shows it at 100 % (it fits), centred; find
# its white rectangle in a screenshot.
import -window root "$work/before.png"
# Inside the canvas (below the title bar and the options bar, right of the tool rail, left of
# the 304 px side panel, above the status bar) only the picture is white.
canvas_box() {
  convert "$1" -crop 800x660+80+90 +repage -fuzz 1% -fill black +opaque white -trim \
    -format "%w %h %X %Y" info: | tr -d '+'
}
read -r pw ph px py <<<"$(canvas_box "$work/before.png")"
px=$((px + 80)) py=$((py + 90))
echo "  the picture shows at ${pw}x${ph}+${px}+${py}"
[ "$pw" -ge 390 ] && [ "$pw" -le 410 ] || fail "the picture is not shown at 100 % (${pw} wide)"

echo "- B and a drag paint a stroke"
# A middle click gives the canvas the keyboard without painting.
xdotool mousemove $((px + 200)) $((py + 150)) click 2
xdotool key --clearmodifiers b
sleep 0.3
xdotool mousemove $((px + 80)) $((py + 150)) mousedown 1
for x in $(seq 90 10 320); do xdotool mousemove $((px + x)) $((py + 150)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5

echo "- C and a drag of the frame's corner, then Enter, crop the picture"
xdotool key --clearmodifiers c
sleep 0.5
xdotool mousemove $((px + 400)) $((py + 300)) mousedown 1
for s in $(seq 10 10 100); do xdotool mousemove $((px + 400 - s)) $((py + 300 - s / 2)); sleep 0.02; done
xdotool mouseup 1
sleep 0.5
import -window root "$artifacts/tools-basic.png"
echo "  screenshot: $artifacts/tools-basic.png"
xdotool key --clearmodifiers Return
sleep 0.5

echo "- Quick Export writes the picture"
before=$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)
xdotool key --clearmodifiers ctrl+alt+shift+w
deadline=$(( $(date +%s) + 15 ))
until [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt "$before" ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no export dialog"
  sleep 0.2
done
sleep 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$files/out.png"
sleep 0.3
xdotool key --clearmodifiers Return
wait_for "$log" "[INFO corvel_app::editor] exported $files/out.png" 30

size=$(identify -format "%w %h" "$files/out.png")
echo "  exported size: $size"
[ "$size" = "300 250" ] || fail "the crop gave $size, not 300 250"
stroke=$(convert "$files/out.png" -crop 200x1+100+150 +repage -colorspace gray -format "%[fx:maxima]" info:)
[ "$(echo "$stroke < 0.1" | bc)" = 1 ] || fail "no black along the stroke (brightest $stroke)"
clear=$(convert "$files/out.png" -crop 200x1+100+40 +repage -colorspace gray -format "%[fx:minima]" info:)
[ "$(echo "$clear > 0.9" | bc)" = 1 ] || fail "paint away from the stroke (darkest $clear)"
echo "  black along the stroke, white above it"
