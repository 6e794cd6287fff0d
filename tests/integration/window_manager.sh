#!/usr/bin/env bash
# Keys, focus and sheets of the real program under Xvfb, once under openbox (a window manager;
# skipped with a note where it is not installed) and once without one, on a 1920 x 1080 screen
# where the 1440 x 900 window stands in the middle. The pointer is parked before every
# screenshot (in test-artifacts/wm-<mode>-*.png):
# - the start screen: a click on Samples, Learn or Home, then ctrl-k and typing: the page reads
#   "Nothing found" for the typed word (tesseract); after Settings, Deutsch and ctrl-w likewise
#   "Nichts gefunden";
# - Advanced mode, the brush's Size field clicked, then Tab fourteen times: each press changes
#   the window's pixels, so every stop (the layer's lock rows among them) shows its ring;
# - Export (ctrl-shift-e), JPEG chosen and a size typed, then Refine edge (ctrl-a, ctrl-alt-r):
#   the sheet's white card keeps its top left corner while it grows, over the window and away
#   from the screen's corner;
# - Levels (ctrl-l), then ctrl-, and Deutsch on the settings window's General page, ctrl-w: the
#   sheet reads "Tonwerte", shift-right moves its slider and Escape closes it.
# integration: long
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script wm
for t in Xvfb xdotool convert import compare tesseract; do
  command -v $t >/dev/null || fail "$t is missing"
done
modes=(none)
if command -v openbox >/dev/null; then
  modes=(openbox none)
else
  echo "- openbox is not installed: only without a window manager"
fi

# The longer waits poll the screen (screen_settled, or a check retried until it holds).
park() { xdotool mousemove --sync 1915 1075; }
# ocr IMAGE: the words tesseract reads at twice the size, "left top width height text" a line.
ocr() {
  convert "$1" -resize 200% "$work/ocr.png"
  tesseract "$work/ocr.png" - tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $12 != "" && $11 > 30 {print int($7 / 2), int($8 / 2), int($9 / 2), int($10 / 2), $12}'
}
words() { ocr "$1" | awk '{print $5}' | tr '\n' ' '; }
# word_centre IMAGE WORD: "x y" of the first word read as WORD.
word_centre() { ocr "$1" | awk -v w="$2" '$5 == w && !found {print int($1 + $3 / 2), int($2 + $4 / 2); found = 1}'; }
# card IMAGE: "x y w h" of the white sheet card inside the window's middle part.
card() {
  convert "$1" -crop 1100x860+410+110 +repage -fuzz 1% -fill black +opaque white -trim \
    -format '%w %h %X %Y' info: | awk '{printf "%d %d %d %d\n", $3 + 410, $4 + 110, $1, $2}'
}
# changed A B: how many pixels of the window differ between two screenshots.
changed() {
  { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true; } | awk '{printf "%d\n", $1}'
}
# until_words SHOT TEXT WHY [absent]: fresh screenshots SHOT (the last in $s) until the words
# read in one hold TEXT (with `absent`: until they do not); fails with WHY after 20 s.
until_words() { until_shown 20 words_now "$@"; }
words_now() {
  local read
  s=$(shot "$1")
  read=$(words "$s")
  why="$3 ($s): $read"
  if [ -z "${4:-}" ]; then [[ $read == *"$2"* ]]; else [[ $read != *"$2"* ]]; fi
}
# until_changed PREV NAME WHY: fresh screenshots NAME (the last in $now), the first after 0.3 s,
# until one differs from the screenshot PREV; fails with WHY after 20 s. A look costs little
# here, so it is taken again at once rather than after a quiet screen.
until_changed() {
  local deadline=$(( $(date +%s) + 20 ))
  sleep 0.3
  until now=$(shot "$2"); [ "$(changed "$1" "$now")" -gt 0 ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$3 ($now)"
    sleep 0.2
  done
}
# control ID: the screen place "x y w h" the sheets' trace last gave ID.
control() { grep -F "corvel_app::editor::sheets] control $1 " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'; }

# choose_german: waits for the settings window, chooses Deutsch on its General page and closes
# it with ctrl-w.
choose_german() {
  local settings="" _
  for _ in $(seq 1 50); do
    settings=$(xdotool search --onlyvisible --name '^Settings$' | head -1 || true)
    [ -n "$settings" ] && break
    sleep 0.1
  done
  [ -n "$settings" ] || fail "no settings window"
  screen_settled
  # The language's menu button, then its third entry (after "Same as system" and English).
  xdotool mousemove --window "$settings" 700 135 click 1
  screen_settled
  xdotool key --clearmodifiers Down Down Down Return
  screen_settled
  xdotool key --clearmodifiers ctrl+w
  park
  screen_settled
}

start() {
  if [ -n "${lumara_pid:-}" ]; then
    kill -KILL "$lumara_pid" 2>/dev/null || true
    wait "$lumara_pid" 2>/dev/null || true
  fi
  program_home
  rm -rf "$data"
  mkdir -p "$data/com.orvane.corvel"
  printf '%s\n' "$1" >"$data/com.orvane.corvel/preferences.json"
  shift
  log_level=trace start_lumara "$work/app.err" "$@"
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  focus_window "Orvane Lumara"
  park
  screen_settled
}

convert -size 640x400 xc:'rgb(120,160,200)' "$work/pic.png"
for mode in "${modes[@]}"; do
  echo "== window manager: $mode"
  stop_all
  lumara_pid=""
  start_xvfb 1920x1080
  if [ "$mode" = openbox ]; then
    start_openbox
  fi
  shot() { import -window root "$artifacts/wm-$mode-$1.png"; echo "$artifacts/wm-$mode-$1.png"; }

  echo "- the start screen's keys after a click on its side list"
  start '{"welcomed": true, "language": "en"}'
  first=$(shot start)
  for item in Samples Learn Home; do
    read -r x y < <(word_centre "$first" "$item") || fail "no \"$item\" on the start screen"
    xdotool mousemove "$x" "$y" click 1
    park
    screen_settled
    xdotool key --clearmodifiers ctrl+k
    sleep 0.3
    xdotool type --delay 40 "qzxv"
    until_words "after-$item" "Nothing found" "after a click on $item the typing went nowhere"
    xdotool key --clearmodifiers Escape
    sleep 0.5
  done
  echo "- and after Settings, where Deutsch is chosen, and ctrl-w"
  read -r x y < <(word_centre "$first" Settings) || fail "no \"Settings\" on the start screen"
  xdotool mousemove "$x" "$y" click 1
  choose_german
  xdotool key --clearmodifiers ctrl+k
  sleep 0.3
  xdotool type --delay 40 "qzxv"
  until_words after-settings "Nichts gefunden" "after the settings window the typing went nowhere"

  echo "- every Tab stop from the brush's Size field shows its ring"
  start '{"welcomed": true, "language": "en", "advanced": true}' "$work/pic.png"
  xdotool key --clearmodifiers b
  wait_for "$log" "] control size " 10
  screen_settled
  read -r x y < <(centre_of size)
  xdotool mousemove "$x" "$y" click 1
  park
  screen_settled
  prev=$(shot tab-0)
  for i in $(seq 1 14); do
    xdotool key --clearmodifiers Tab
    until_changed "$prev" "tab-$i" "Tab press $i left the screen as it was: no ring shows where the keys went"
    prev=$now
  done

  echo "- Export grows in place when JPEG and a size are chosen"
  xdotool key --clearmodifiers Escape ctrl+shift+e
  wait_for "$log" "control export-format " 20
  screen_settled
  read -r x0 y0 w0 h0 < <(card "$(shot export)")
  echo "  card at $x0,$y0 ${w0}x$h0"
  [ "$x0" -gt 400 ] && [ "$y0" -gt 150 ] || fail "the export sheet is not over the window's middle"
  xdotool key --clearmodifiers Right  # the format row has the keys: PNG to JPEG
  wait_for "$log" "control export-quality/value " 10
  screen_settled
  s=$(shot export-jpeg)
  read -r x1 y1 w1 h1 < <(card "$s")
  echo "  JPEG: card at $x1,$y1 ${w1}x$h1"
  [ "$x1,$y1" = "$x0,$y0" ] || fail "choosing JPEG moved the sheet from $x0,$y0 to $x1,$y1 ($s)"
  [ "$h1" -gt "$h0" ] || fail "the JPEG settings did not grow the sheet ($s)"
  read -r cx cy cw ch <<<"$(control export-scale/value)"
  xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2)) click 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "35"
  xdotool key --clearmodifiers Return
  park
  screen_settled
  s=$(shot export-size)
  read -r x2 y2 _ _ < <(card "$s")
  [ "$x2,$y2" = "$x0,$y0" ] || fail "setting a size moved the sheet from $x0,$y0 to $x2,$y2 ($s)"

  echo "- Refine edge stays over the window while its sliders move"
  xdotool key --clearmodifiers Escape
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  sleep 0.5
  xdotool key --clearmodifiers ctrl+alt+r
  screen_settled
  read -r x0 y0 _ _ < <(card "$(shot refine)")
  for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Right; sleep 0.1; done
  xdotool key --clearmodifiers Tab
  for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers Right; sleep 0.1; done
  screen_settled
  s=$(shot refine-moved)
  read -r x1 y1 _ _ < <(card "$s")
  [ "$x0" -gt 400 ] && [ "$x1,$y1" = "$x0,$y0" ] ||
    fail "the refine edge sheet moved from $x0,$y0 to $x1,$y1 ($s)"
  xdotool key --clearmodifiers Escape
  sleep 0.5

  echo "- Levels under the settings window: German at once, then its keys again"
  xdotool key --clearmodifiers ctrl+l
  screen_settled
  xdotool key --clearmodifiers ctrl+comma
  choose_german
  until_words levels-german Tonwerte "the open sheet stayed English"
  before=$s
  for _ in 1 2 3 4 5; do xdotool key --clearmodifiers shift+Right; sleep 0.1; done
  until_changed "$before" levels-arrows "the arrow keys did not reach the sheet"
  xdotool key --clearmodifiers Escape
  until_words levels-escape Tonwerte "Escape did not close the sheet" absent
done
echo "ok"
