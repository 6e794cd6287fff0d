#!/usr/bin/env bash
# The navigator in the real program under Xvfb, at 1200 x 800, light and dark: `lumara pic.png`
# (400 x 300, four flat quadrants, shown at 100 % in the middle of the canvas); the command
# palette's "Navigator" shows the small whole picture in the canvas's bottom-right corner; a
# mouse drag from its middle out past its top-left corner puts the picture's top-left corner at
# the view's middle; after the release a move over it pans no more. Shown and left alone, the
# program uses next to no processor time. Screenshots in
# test-artifacts/navigator-*.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script navigator
for t in Xvfb xdotool convert import python3; do command -v $t >/dev/null || fail "$t is missing"; done

pic=$work/pic.png
convert -size 200x150 xc:'rgb(200,30,40)' xc:'rgb(20,160,60)' +append \
  \( -size 200x150 xc:'rgb(30,60,210)' xc:'rgb(240,220,20)' +append \) -append +repage "$pic"

# Prints "left top right bottom" of the red quadrant on the canvas and of the navigator's
# picture (its yellow quadrant's lowest, rightmost pixels, give or take the view frame's 2 px,
# mark the picture's corner): the navigator lies
# below the canvas's picture, so red above the navigator's top and left of its right edge is
# the canvas's.
cat >"$work/probe.py" <<'PY'
import sys
from ppm import read_ppm
w, h, px = read_ppm(sys.argv[1])
def near(i, q): return all(abs(px[i + k] - q[k]) <= 1 for k in range(3))
yellow, red = (240, 220, 20), (200, 30, 40)
# The navigator: the lowest, rightmost yellow pixels.
ny = max((y for y in range(h) for x in range(0, w, 2) if near((y * w + x) * 3, yellow)), default=-1)
if ny < 0: print("none"); sys.exit()
nx = max(x for x in range(w) if near((ny * w + x) * 3, yellow))
nav = (nx - 179, ny - 134, nx, ny)
top = nav[1] - 6
# Left of the navigator's right edge: the panels' layer thumbnail has the same red.
xs = [x for y in range(top) for x in range(nx) if near((y * w + x) * 3, red)]
ys = [y for y in range(top) for x in range(0, nx, 2) if near((y * w + x) * 3, red)]
box = (min(xs), min(ys), max(xs), max(ys)) if xs else (-1, -1, -1, -1)
print(*box, *nav)
PY

# cpu_ticks PID: the user and system time the process has used, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

run() {  # run <light|dark>
  local mode=$1 data=$work/data-$1
  log=$data/com.orvane.corvel/logs/app.log
  mkdir -p "$work/home" "$data/com.orvane.corvel"
  [ "$mode" = dark ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
  start_xvfb 1200x800
  start_lumara "$work/editor-$mode.err" "$pic"
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  local win
  focus_window
  sleep 1.5
  xdotool key --clearmodifiers ctrl+k; sleep 0.8
  xdotool type --delay 40 "Navigator"; sleep 0.8
  xdotool key Return; sleep 1.5
  local shot=$artifacts/navigator-1200x800-$mode
  import -window root "$shot-shown.png"
  convert "$shot-shown.png" "$work/s.ppm"
  read -r l t _ _ nl nt nr nb < <(python3 "$work/probe.py" "$work/s.ppm") || fail "no navigator ($mode)"
  [ "$l" -ge 0 ] || fail "no picture on the canvas ($mode)"
  # The picture is at 100 %: its middle is the view's middle.
  local cx=$((l + 200)) cy=$((t + 150))
  echo "- $mode: picture at $l,$t, navigator picture at $nl,$nt to $nr,$nb, view middle $cx,$cy"
  # Shown and left alone, with the pointer parked off the canvas, the program rests: over 3 s it
  # may use a tenth of a core at most (the navigator once repainted itself without end, a whole
  # core).
  xdotool mousemove 1199 799; sleep 1
  local before after
  before=$(cpu_ticks "$lumara_pid"); sleep 3; after=$(cpu_ticks "$lumara_pid")
  echo "  idle with the navigator shown: $((after - before)) ticks of $(getconf CLK_TCK) a second in 3 s"
  [ $((after - before)) -le $(($(getconf CLK_TCK) * 3 / 10)) ] ||
    fail "$mode: busy while idle with the navigator shown ($((after - before)) ticks in 3 s)"
  xdotool mousemove $(((nl + nr) / 2)) $(((nt + nb) / 2)); sleep 0.3
  xdotool mousedown 1; sleep 0.3
  for s in 1 2 3 4 5 6; do
    xdotool mousemove $(((nl + nr) / 2 - (90 + 60) * s / 6)) $(((nt + nb) / 2 - (67 + 60) * s / 6))
    sleep 0.1
  done
  sleep 0.6
  xdotool mouseup 1; sleep 0.3
  xdotool mousemove $((nr - 10)) $((nb - 10)); sleep 0.8
  import -window root "$shot-dragged.png"
  convert "$shot-dragged.png" "$work/s.ppm"
  read -r l2 t2 _ _ _ _ _ _ < <(python3 "$work/probe.py" "$work/s.ppm")
  echo "  after the drag past the corner and a move over it without the button: picture at $l2,$t2"
  [ $((l2 - cx)) -ge -1 ] && [ $((l2 - cx)) -le 1 ] && [ $((t2 - cy)) -ge -1 ] && [ $((t2 - cy)) -le 1 ] ||
    fail "$mode: the picture's corner is at $l2,$t2, not at the view's middle $cx,$cy"
  stop_all
}
run light
run dark
echo "PASS: navigator"
