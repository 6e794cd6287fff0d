#!/usr/bin/env bash
# The modal sheets in the real program under Xvfb: `lumara pic.png`; ctrl-l opens Levels, ten
# shift-right presses raise "Darkest input" to 100 and Return applies it: a canvas pixel darkens
# (ImageMagick reads both screenshots). Filter ▸ Blur ▸ Blur, opened by menu keys, shows its
# sheet; Escape dismisses it and the pixel is the one before. Screenshots in test-artifacts/.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-sheets-XXXXXX)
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
count_of() { grep -cF -- "$2" "$1" || true; }
# The rectangle the frame logged for an id: "x y w h" (the last layout wins).
rect_of() { grep -F "[DEBUG ui::chrome] layout $1 " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'; }
# "r g b" of one screen pixel.
pixel_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr ',' ' ' | tr -d '()' | tr -s ' '; }
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
mkdir -p "$work/home" "$work/files" "$data/com.orvane.corvel"
convert -size 400x300 xc:'rgb(120,160,200)' "$work/files/pic.png"

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug \
  "$bin" "$work/files/pic.png" >"$work/editor.err" 2>&1 &
pids+=("$!")
wait_for "$log" "[DEBUG shell::run] main window open" 60
wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
win=$(xdotool search --onlyvisible --name "." | head -1)
[ -n "$win" ] || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1.5
read -r gx gy _ _ < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

# A point of the picture off the middle, where no sheet covers it: the 400 x 300 picture sits
# in the middle of the canvas, and a sheet opens over the middle of the window.
px=$((gx + 300)) py=$((gy + 300))
import -window root "$artifacts/sheets-before.png"
before=$(pixel_at "$artifacts/sheets-before.png" $px $py)
echo "- the picture at $px,$py: $before"
[ "$before" = "120 160 200" ] || fail "the picture is not under $px,$py (found $before)"

echo "- ctrl-l opens Levels; Darkest input raised to 100 and applied"
key ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 10
sleep 0.5
for _ in $(seq 1 10); do xdotool key --clearmodifiers shift+Right; sleep 0.1; done
sleep 0.5
import -window root "$artifacts/sheets-levels.png"
key Return
wait_for "$log" "[DEBUG editor::sheets] closed" 10
sleep 1
import -window root "$artifacts/sheets-applied.png"
applied=$(pixel_at "$artifacts/sheets-applied.png" $px $py)
echo "  now $applied"
read -r r0 g0 b0 <<<"$before"
read -r r1 g1 b1 <<<"$applied"
[ "$r1" -lt "$r0" ] && [ "$g1" -lt "$g0" ] && [ "$b1" -lt "$b0" ] || fail "the pixel did not darken: $before -> $applied"

echo "- Filter ▸ Blur ▸ Blur by menu keys, then Escape"
read -r mx my mw mh <<<"$(rect_of app-menu)"
[ -n "${mw:-}" ] || fail "the frame logged no layout of app-menu"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
# Filter is the sixth menu; in it Repeat Last Filter (unavailable before any filter, so the keys
# pass over it) and Liquify come before the groups, Blur first among them and first in its group.
key Down Down Down Down Down Down Right
import -window root "$artifacts/sheets-filter-menu.png"
key Down Down Right Return
wait_for "$log" "[DEBUG editor::sheets] open 5 Blur" 10
sleep 1.5
import -window root "$artifacts/sheets-blur.png"
dismissed=$(count_of "$log" "[DEBUG editor::sheets] dismissed")
key Escape
sleep 1
[ "$(count_of "$log" "[DEBUG editor::sheets] dismissed")" -gt "$dismissed" ] || fail "Escape did not close the sheet"
import -window root "$artifacts/sheets-after-escape.png"
after=$(pixel_at "$artifacts/sheets-after-escape.png" $px $py)
echo "  after Escape $after"
[ "$after" = "$applied" ] || fail "the pixel changed from $applied to $after"
echo "PASS: sheets"
