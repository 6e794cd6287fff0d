#!/usr/bin/env bash
# Fill and Gradient in the real program under Xvfb: `lumara white.png` with the advanced mode on;
# G twice chooses Fill, a click on the picture fills it with the main colour (black), and a quick
# export shows it all black. G once more (Gradient), a drag from the left to the right edge and a
# quick export: the main colour at the left, the second (white) at the right, the brightness
# rising in between. Screenshots in test-artifacts/tools-paint-*.png. TOOLS_PAINT_SIZE (1200x800)
# and TOOLS_PAINT_LOOK (light or dark) choose the screen and the appearance.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-paint-XXXXXX)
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
size=${TOOLS_PAINT_SIZE:-1200x800}
look=${TOOLS_PAINT_LOOK:-light}
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
files=$work/files
mkdir -p "$work/home" "$files" "$data/com.orvane.corvel"
printf '{"advanced": true, "appearance": "%s"}\n' "$look" >"$data/com.orvane.corvel/preferences.json"
convert -size 400x300 xc:white -depth 8 "PNG24:$files/white.png"

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug "$bin" "$files/white.png" \
  >>"$work/editor.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[INFO corvel_app::editor] opened $files/white.png" 60
win=$(xdotool search --onlyvisible --name "Orvane Lumara" | head -1)
[ -n "$win" ] || fail "no window titled Orvane Lumara"
xdotool windowmove "$win" 0 0 windowsize "$win" "${size%x*}" "${size#*x}" 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 2

shot() { import -window "$win" "$1"; }
# The box of black pixels on the canvas (left of it the tool rail and the colour chips, right
# of it the 304 px side panel with the layer's thumbnail, below it the status bar): the filled
# picture.
black_box() {
  convert "$1" -crop $((ww - 304 - 80))x$((wh - 130))+80+90 +repage -fuzz 2% -fill white \
    +opaque black -trim -format '%X %Y %w %h' info: | sed 's/+//g' |
    awk '{print $1 + 80, $2 + 90, $3, $4}'
}
read -r ww wh <<<"$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"

windows() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }
export_to() {
  local before deadline
  before=$(windows)
  xdotool key --clearmodifiers ctrl+alt+shift+w
  deadline=$(( $(date +%s) + 15 ))
  until [ "$(windows)" -gt "$before" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no export dialog"
    sleep 0.2
  done
  sleep 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$1"
  sleep 0.3
  xdotool key --clearmodifiers Return
  wait_for "$log" "[INFO corvel_app::editor] exported $1" 30
}

echo "- G twice chooses Fill; a click fills the white picture with black"
xdotool key --clearmodifiers g
sleep 0.3
xdotool key --clearmodifiers g
sleep 0.3
# The picture opens fitted in the middle of the canvas, between the rail and the side panel.
xdotool mousemove $(( (72 + ww - 304) / 2 )) $(( (84 + wh - 28) / 2 )) click 1
sleep 2
shot "$artifacts/tools-paint-$size-$look-fill.png"
read -r px py pw ph <<<"$(black_box "$artifacts/tools-paint-$size-$look-fill.png")"
[ "${pw:-0}" -gt 100 ] || fail "no filled picture on the canvas (box $px $py $pw $ph)"
echo "  filled picture on screen at $px,$py size ${pw}x$ph"
export_to "$files/filled.png"
mean=$(convert "$files/filled.png" -colorspace gray -format '%[fx:maxima]' info:)
python3 -c "import sys; sys.exit(0 if float('$mean') < 0.01 else 1)" ||
  fail "the filled picture is not all black (brightest $mean)"
echo "  filled: all black"

echo "- G (Gradient) and a drag from left to right: black to white"
xdotool key --clearmodifiers g
sleep 0.3
xdotool mousemove $((px + 1)) $((py + ph / 2)) mousedown 1
for i in $(seq 1 10); do xdotool mousemove $((px + 1 + (pw - 3) * i / 10)) $((py + ph / 2)); sleep 0.05; done
xdotool mouseup 1
sleep 2
shot "$artifacts/tools-paint-$size-$look-gradient.png"
export_to "$files/gradient.png"
cols=$(for x in 2 100 200 300 397; do
  convert "$files/gradient.png" -colorspace gray -crop 1x1+$x+150 -format '%[fx:mean] ' info:
done)
echo "  brightness across: $cols"
python3 - "$cols" <<'PY' || fail "the gradient does not run from black to white: $cols"
import sys
v = [float(t) for t in sys.argv[1].split()]
ok = v[0] < 0.05 and v[-1] > 0.95 and all(a < b for a, b in zip(v, v[1:]))
sys.exit(0 if ok else 1)
PY
echo "  screenshots: $artifacts/tools-paint-$size-$look-*.png"
