#!/usr/bin/env bash
# Remove Background in the real program under Xvfb, with no model installed: `lumara disc.png`
# opens a red disc on white; Select ▸ Remove Background asks "Download the subject finder?"
# (screenshot in test-artifacts/subject-question.png); Cancel lets the edge-colour method mask
# the background (test-artifacts/subject-masked.png); Quick Export as PNG (ctrl-alt-shift-w)
# writes a file whose corners ImageMagick reads as transparent and whose centre as opaque.
# SUBJECT_SCREEN (default 1200x800) and SUBJECT_DARK=1 change the screen and the theme.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
screen=${SUBJECT_SCREEN:-1200x800}
suffix=${SUBJECT_SUFFIX:-}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-subject-XXXXXX)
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
    sleep 0.1
  done
}
# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
rect_of() { grep -F "[DEBUG ui::chrome] layout $1 " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'; }
windows() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }
wait_windows() {
  local deadline=$(( $(date +%s) + $2 ))
  until [ "$(windows)" "$1" "$3" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "window count $(windows), wanted $1 $3"
    sleep 0.2
  done
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
mkdir -p "$work/home" "$work/files" "$data/com.orvane.corvel"
[ -n "${SUBJECT_DARK:-}" ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 300x200 xc:white -fill red -draw "circle 150,100 150,40" -depth 8 "PNG24:$work/files/disc.png"

echo "- lumara opens a red disc on white; no model is installed"
HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug \
  "$bin" "$work/files/disc.png" >"$work/editor.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
[ ! -e "$data/com.orvane.models/subject-isnet" ] || fail "a subject model is installed"
win=$(xdotool search --onlyvisible --name "Orvane Lumara" | head -1)
[ -n "$win" ] || fail "no window titled Orvane Lumara"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1.5
read -r gx gy _ _ < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')

echo "- Select ▸ Remove Background asks about the subject finder"
before=$(windows)
read -r mx my mw mh <<<"$(rect_of app-menu)"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
# Select is the fifth menu; Remove Background its ninth entry.
xdotool key --clearmodifiers Down Down Down Down Down Right
sleep 0.4
xdotool key --clearmodifiers Down Down Down Down Down Down Down Down
sleep 0.4
import -window root "$artifacts/subject-menu$suffix.png"
xdotool key --clearmodifiers Return
sleep 1.5
import -window root "$artifacts/subject-question$suffix.png"
wait_windows -gt 15 "$before"
echo "  screenshot: $artifacts/subject-question$suffix.png"

echo "- Cancel: the edge colours mask the background"
xdotool key --clearmodifiers Escape
wait_windows -le 10 "$before"
sleep 3
import -window root "$artifacts/subject-masked$suffix.png"
echo "  screenshot: $artifacts/subject-masked$suffix.png"

echo "- Quick Export as PNG writes the masked picture"
before=$(windows)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.5
xdotool key --clearmodifiers ctrl+alt+shift+w
sleep 1.5
import -window root "$artifacts/subject-export$suffix.png"
wait_windows -gt 15 "$before"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/files/out.png"
sleep 0.3
xdotool key --clearmodifiers Return
deadline=$(( $(date +%s) + 20 ))
until [ -s "$work/files/out.png" ] && identify "$work/files/out.png" >/dev/null 2>&1; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "no out.png after the export"
  sleep 0.3
done
sleep 0.5
alpha() { convert "$work/files/out.png" -format "%[fx:round(255*p{$1,$2}.a)]" info:; }
for c in "0 0" "299 0" "0 199" "299 199"; do
  a=$(alpha $c)
  [ "$a" = 0 ] || fail "corner $c has alpha $a, not 0"
done
a=$(alpha 150 100)
[ "$a" = 255 ] || fail "the centre has alpha $a, not 255"
echo "  corners alpha 0, centre alpha 255"
echo "PASS"
