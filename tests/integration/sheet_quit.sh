#!/usr/bin/env bash
# An open sheet in the real program under Xvfb, under openbox (skipped with a note where it is
# not installed) and without a window manager, `lumara pic.png` each time:
# - a click on the canvas beside the sheet, then its keys: Escape still dismisses Curves, Return
#   still applies Levels and Tab still walks a sheet's controls (the screen changes);
# - quitting with a sheet open ends the program with status 0, by ctrl-q and by SIGTERM, with
#   unsaved work (the save question comes up as without the sheet, and "Don't Save" ends it) and
#   without. Under openbox ctrl-q meets unsaved work and SIGTERM a clean picture; without a
#   window manager the other way round.
# One run in English, light, at 1280 x 720; the other in German, dark, at 1600 x 1000. The
# pointer is parked before every screenshot (test-artifacts/sheet-quit-<mode>-*.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script sheet-quit
for t in Xvfb xdotool convert import compare tesseract; do
  command -v $t >/dev/null || fail "$t is missing"
done
modes=(none)
if command -v openbox >/dev/null; then
  modes=(openbox none)
else
  echo "- openbox is not installed: only without a window manager"
fi

# words IMAGE: what tesseract reads there, at twice the size.
words() {
  convert "$1" -resize 200% "$work/ocr.png"
  tesseract "$work/ocr.png" - 2>/dev/null | tr '\n' ' '
}
# word_at IMAGE PREFIX: "x y" of the middle of the first word read that starts with PREFIX.
word_at() {
  convert "$1" -resize 200% "$work/ocr.png"
  tesseract "$work/ocr.png" - tsv 2>/dev/null |
    awk -F'\t' -v p="$2" 'NR > 1 && index($12, p) == 1 && !found {
      print int(($7 + $9 / 2) / 2), int(($8 + $10 / 2) / 2); found = 1 }'
}
changed() { { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
sheets() { grep -cF "[DEBUG editor::sheets] $1" "$log" || true; }

# start SCREEN PREFERENCES: a new X server (with the mode's window manager) and the program on
# the picture, its window with the keys.
start() {
  stop_all
  start_xvfb "$1"
  if [ "$mode" = openbox ]; then
    start_openbox
  fi
  program_home
  rm -rf "$data"
  mkdir -p "$data/com.orvane.corvel"
  printf '%s\n' "$2" >"$data/com.orvane.corvel/preferences.json"
  start_lumara "$work/app.err" "$work/pic.png"
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 20
  focus_window "Orvane Lumara"
  sleep 2
  window_origin
  read -r sw sh <<<"${1/x/ }"
  park
}
park() { xdotool mousemove $((sw - 5)) $((sh - 5)); sleep 0.3; }
shot() { import -window root "$artifacts/sheet-quit-$mode-$1.png"; echo "$artifacts/sheet-quit-$mode-$1.png"; }

# open_and_click_beside KEYS NAME: opens a sheet by KEYS, clicks the canvas at the window's
# left, where no sheet stands, and parks the pointer.
open_and_click_beside() {
  local opened
  opened=$(sheets open)
  key "$1"
  local deadline=$(( $(date +%s) + 15 ))
  until [ "$(sheets open)" -gt "$opened" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$1 opened no sheet"
    sleep 0.1
  done
  sleep 1.5
  shot "$2-open" >/dev/null
  xdotool mousemove $((gx + 120)) $((gy + sh / 2)) click 1
  sleep 0.8
  park
}

# ends_with_zero HOW: waits up to 20 s for the program to end; fails unless its status is 0.
ends_with_zero() {
  local i rc=0
  for i in $(seq 1 200); do kill -0 "$lumara_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$lumara_pid" 2>/dev/null && fail "$1: the program was still running after 20 s"
  wait "$lumara_pid" || rc=$?
  pids=("${pids[@]/$lumara_pid/}")
  echo "  $1: status $rc"
  [ "$rc" = 0 ] || { tail -n 30 "$work/app.err" >&2; fail "$1: status $rc, not 0"; }
}

# quit HOW UNSAVED DONT: ctrl-q or SIGTERM with the sheet open; with unsaved work the save
# question shows (photographed) and DONT, the first letters of "Don't Save" in the language,
# is clicked.
quit() {
  if [ "$1" = ctrl-q ]; then key ctrl+q; else kill -TERM "$lumara_pid"; fi
  if [ "$2" = unsaved ]; then
    sleep 2
    local s x y
    s=$(shot "$1-question")
    read -r x y < <(word_at "$s" "$3") || fail "$1: no save question ($s): $(words "$s")"
    xdotool mousemove "$x" "$y" click 1
  fi
  ends_with_zero "$1 with a sheet open, $2"
}

convert -size 640x400 xc:'rgb(120,160,200)' "$work/pic.png"
for mode in "${modes[@]}"; do
  echo "== window manager: $mode"
  if [ "$mode" = openbox ]; then first=ctrl-q second=sigterm; else first=sigterm second=ctrl-q; fi

  echo "- English, light, 1280 x 720"
  start 1280x720 '{"welcomed": true, "language": "en"}'
  echo "  Curves, a click beside it, Escape"
  gone=$(sheets dismissed)
  open_and_click_beside ctrl+m curves
  key Escape
  sleep 0.6
  s=$(shot curves-escape)
  [ "$(sheets dismissed)" -gt "$gone" ] || fail "Escape after a click beside the sheet did nothing ($s)"
  echo "  Levels, a click beside it, Return"
  closed=$(sheets closed)
  open_and_click_beside ctrl+l levels
  key Return
  sleep 0.6
  s=$(shot levels-return)
  [ "$(sheets closed)" -gt "$closed" ] || fail "Return after a click beside the sheet did nothing ($s)"
  echo "  Levels open again, $first with the applied Levels unsaved"
  key ctrl+l
  sleep 1.5
  quit "$first" unsaved "Don"

  echo "- German, dark, 1600 x 1000"
  start 1600x1000 '{"welcomed": true, "language": "de", "appearance": "dark"}'
  echo "  Curves, a click beside it, Tab"
  open_and_click_beside ctrl+m kurven
  before=$(shot kurven-clicked)
  key Tab
  sleep 0.6
  after=$(shot kurven-tab)
  [ "$(changed "$before" "$after")" -gt 0 ] || fail "Tab after a click beside the sheet changed nothing ($after)"
  key Escape
  echo "  Export open, $second on a clean picture"
  key ctrl+shift+e
  sleep 2
  shot export >/dev/null
  quit "$second" clean "Nicht"
done
echo "ok"
