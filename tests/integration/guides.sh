#!/usr/bin/env bash
# Three task guides of the real program under Xvfb, each started from its card on the start
# screen in the simple mode and followed step by step through clicks on the rows of its
# checklist, the pointer parked before every screenshot, the screen read by tesseract; after
# each step's work the next step is the card's current one (its outlined ring):
# - "Fix an old photo": the Spots tool's stroke over a magenta speck takes it out, Reduce grain,
#   the one-click tones and Export follow in the card's order without a refusal, and the card
#   shows Done (test-artifacts/guides-fix-old-*.png);
# - "Retouch a portrait": the row of "Soften skin gently" says "Soften" under it, a click picks
#   the Soften tool the simple rail does not show, and its stroke, like every other step, ticks
#   up to Done (guides-retouch-*.png);
# - "Make a collage": File's Place a picture through its row, the Move drag and Export end in
#   Done (guides-collage-*.png).
# All three run again in a new program under openbox (guides-openbox-*.png).
# integration: long
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script guides
for t in Xvfb xdotool convert import tesseract; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1280x800

# Every check below looks at fresh screenshots, each once the screen is quiet, until what it looks
# for shows (shown), so no fixed pause stands between an input and the look at its work; the
# pointer is parked before each screenshot, and an input that must have landed before the next
# (a tool picked before its stroke) waits for the screen to settle.
park() {
  [ -n "$parked" ] && return
  xdotool mousemove --sync 1279 799
  parked=1
}
# shot NAME: the screen, pointer parked, into test-artifacts/guides-NAME.png; its path in $shot.
shot() {
  park
  shot=$artifacts/guides$run-$1.png
  import -window root "$shot"
}
# click X Y: a click there; the pointer is no longer parked.
click() {
  xdotool mousemove --sync "$1" "$2" click 1
  parked=
}
# words_of SHOT: "x y word" per word tesseract reads, x y the word's centre on the screen.
words_of() {
  convert "$1" -resize 200% "$work/ocr.png"
  tesseract "$work/ocr.png" - -l eng tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $12 != "" && $11 > 30 { printf "%d %d %s\n", ($7 + $9 / 2) / 2, ($8 + $10 / 2) / 2, $12 }'
}
# click_word NAME WORD: a fresh screenshot NAME once it shows WORD, and a click on the first WORD
# read in it.
click_word() {
  shown word_now "$@"
  click $word_x $word_y
}
word_now() {
  shot "$1"
  read -r word_x word_y < <(words_of "$shot" | awk -v w="$2" '$3 == w { print $1, $2; exit }') ||
    { why="no \"$2\" on the screen ($shot)"; return 1; }
}
# click_row NAME WORD: click_word for a row of the guide's card, read from the card alone.
click_row() {
  shown row_now "$@"
  click $word_x "$word_y"
}
row_now() {
  shot "$1"
  card_word_y "$2"
  [ -n "$word_y" ] || { why="no row with \"$2\" on the guide's card ($shot)"; return 1; }
}
# shown CHECK ARGS…: CHECK (a check below, which returns non-zero with its reason in $why) on
# fresh screenshots until it passes, fails with the last reason after 20 s.
shown() { until_shown 20 "$@"; }
# reads NAME TEXT: fails unless the words read in a fresh screenshot NAME hold TEXT.
reads() { shown reads_now "$@"; }
reads_now() {
  shot "$1"
  local words
  words=$(words_of "$shot" | awk '{ print $3 }' | tr '\n' ' ')
  [[ $words == *"$2"* ]] || { why="the screen does not read \"$2\" ($shot): $words"; return 1; }
}
# card_reads NAME TEXT: fails unless the guide's card, read in a fresh screenshot NAME, holds
# TEXT. The card stands 16 px into the canvas's corner, 288 px wide.
card_reads() { shown card_reads_now "$@"; }
card_reads_now() {
  shot "$1"
  local words
  convert "$shot" -crop 288x440+$((ox + 88))+$((oy + 100)) +repage -resize 400% -colorspace gray \
    "$work/card.png"
  words=$(tesseract "$work/card.png" - --psm 6 2>/dev/null | tr '\n' ' ')
  [[ $words == *"$2"* ]] || { why="the guide's card does not read \"$2\" ($shot): $words"; return 1; }
}
# card_word_y WORD: $word_x $word_y, the screen place of the middle of the first WORD on the
# guide's card in $shot; empty when the card has none.
card_word_y() {
  convert "$shot" -crop 288x440+$((ox + 88))+$((oy + 100)) +repage -resize 400% -colorspace gray \
    "$work/card.png"
  read -r word_x word_y < <(tesseract "$work/card.png" - --psm 6 tsv 2>/dev/null |
    awk -F'\t' -v w="$1" -v left=$((ox + 88)) -v top=$((oy + 100)) \
      'NR > 1 && $12 == w { printf "%d %d\n", left + ($7 + $9 / 2) / 4, top + ($8 + $10 / 2) / 4; exit }') ||
    word_y=
}
# done_shown NAME: fails unless a fresh screenshot NAME shows the card's red Done button under
# its last row, "Export a copy", and tesseract reads its white label.
done_shown() { shown done_shown_now "$@"; }
done_shown_now() {
  shot "$1"
  local y red label
  card_word_y copy
  y=$word_y
  [ -n "$y" ] || { why="no \"Export a copy\" row on the card ($shot)"; return 1; }
  red=$(count_pixels "$shot" 288x50+$((ox + 88))+$((y + 12)) "r > 180 and g < 60 and b < 60")
  [ "$red" -gt 300 ] || { why="no Done button under the last row ($shot: $red red pixels)"; return 1; }
  convert "$shot" -crop 100x40+$((ox + 270))+$((y + 16)) +repage -resize 400% -colorspace gray -negate \
    "$work/done.png"
  label=$(tesseract "$work/done.png" - --psm 7 2>/dev/null)
  [[ $label == *Done* ]] || { why="the button under the last row does not read Done ($shot): $label"; return 1; }
}
# current_step NAME WORD: fails unless, in a fresh screenshot NAME, the step whose label holds
# WORD is the card's current one: its number stands in an outlined ring, whose dark left edge
# lies 10 px left of the marker's centre, where a done or later step's filled circle is light.
current_step() { shown current_step_now "$@"; }
current_step_now() {
  shot "$1"
  local y dark
  card_word_y "$2"
  y=$word_y
  [ -n "$y" ] || { why="no step with \"$2\" on the card ($shot)"; return 1; }
  dark=$(count_pixels "$shot" 4x7+$((ox + 101))+$((y - 3)) "r < 90 and g < 90 and b < 90")
  [ "$dark" -gt 0 ] || { why="the step with \"$2\" is not the current one ($shot)"; return 1; }
}
# no_refusal NAME: no refusal notice on a fresh screenshot NAME, once the screen settled.
no_refusal() {
  screen_settled
  shot "$1"
  local words
  words=$(words_of "$shot" | awk '{ print $3 }' | tr '\n' ' ')
  [[ $words != *"adjustment layer"* && $words != *"Choose a picture layer"* ]] ||
    fail "a step was refused ($shot): $words"
}
# magenta_at SHOT: "x y" of the middle of the magenta pixels, or nothing.
magenta_at() { centre_pixels "$1" - "r > 230 and g < 40 and b > 230"; }
# speck_shown NAME: a fresh screenshot NAME shows the photo's speck, its middle in $sx $sy.
speck_shown() { shown speck_now "$@"; }
speck_now() {
  shot "$1"
  read -r sx sy < <(magenta_at "$shot") || { why="the speck is not on the screen ($shot)"; return 1; }
}
# speck_gone NAME: a fresh screenshot NAME shows no magenta.
speck_gone() { shown speck_gone_now "$@"; }
speck_gone_now() {
  shot "$1"
  [ -z "$(magenta_at "$shot")" ] || { why="the Spots stroke left the speck ($shot)"; return 1; }
}
# drag X0 Y0 X1 Y1: a press, a few steps of motion and a release.
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  local i
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --sync $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    sleep 0.05
  done
  xdotool mouseup 1
  parked=
}
# open_with_card NAME WORD PATH: the start screen's card with WORD, and PATH typed into the
# photo dialog it opens (no PATH: the card makes its own picture).
open_with_card() {
  local before
  before=$(windows)
  click_word "$1-start" "$2"
  if [ -n "${3:-}" ]; then
    answer_file_dialog "$before" "the card \"$2\" asked for no photo" "$3"
    wait_for "$log" "[INFO corvel_app::editor] opened $3" 30
  fi
}
# export_copy NAME PATH: the Export row, the Export sheet's Return and PATH into the dialog.
export_copy() {
  local before
  click_row "$1-export-row" Export
  wait_for "$log" "[DEBUG editor::sheets] open" 10
  screen_settled
  before=$(windows)
  xdotool key --clearmodifiers Return
  answer_file_dialog "$before" "no export dialog" "$2"
  wait_for "$log" "[INFO corvel_app::editor] exported $2" 30
}
# Back to the start screen: the running guide ends there (the next card's click waits for it).
home() { xdotool key --clearmodifiers ctrl+shift+h; }

# run_guides WM: the three guides in a program of its own, under the window manager WM (none:
# without one); its screenshots are named after WM when there is one.
run_guides() {
  run=${1#none}
  run=${run:+-$run}
  program_home
  data=$work/data$run
  log=$data/com.orvane.corvel/logs/app.log
  files=$work/files$run
  app=$data/com.orvane.corvel
  mkdir -p "$app" "$files"
  printf '{"welcomed": true}\n' >"$app/preferences.json"
  # A faded photo with one magenta speck, the one colour of its kind on the screen.
  convert -size 900x600 gradient:'#8a9ab0'-'#b0a080' -fill '#ff00ff' \
    -draw 'circle 450,300 462,300' "$files/old.png"
  convert -size 640x480 gradient:'#d0a080'-'#805040' "$files/face.png"
  convert -size 400x300 xc:'#3070c0' "$files/second.png"
  wm_pid=
  if [ "$1" = openbox ]; then start_openbox --sm-disable; fi
  start_lumara "$work/app$run.err"
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  focus_window "Orvane Lumara"
  read -r ox oy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' |
    paste -sd' ')
  parked=

  echo "- Fix an old photo, in its own order"
  open_with_card fix-old Fix "$files/old.png"
  reads fix-old-open "scratches"
  speck_shown fix-old-open
  click_row fix-old-spots-row scratches
  screen_settled
  drag $((sx - 8)) "$sy" $((sx + 8)) "$sy"
  speck_gone fix-old-spots
  current_step fix-old-spots-ticked grain
  click_row fix-old-grain-row grain
  wait_for "$log" "[DEBUG editor::sheets] open" 10
  screen_settled
  xdotool key --clearmodifiers Return
  wait_for "$log" "[DEBUG editor::sheets] closed" 10
  current_step fix-old-grain-ticked tones
  no_refusal fix-old-grain
  click_row fix-old-tones-row tones
  current_step fix-old-tones-ticked copy
  no_refusal fix-old-tones
  export_copy fix-old "$files/old-fixed.png"
  done_shown fix-old-done
  no_refusal fix-old-done
  home

  echo "- Retouch a portrait: Soften from its row in the simple mode"
  open_with_card retouch Retouch "$files/face.png"
  click_row retouch-spots-row spots
  screen_settled
  drag $((ox + 640)) $((oy + 420)) $((ox + 660)) $((oy + 420))
  current_step retouch-spots-ticked gently
  card_reads retouch-soften-current "Soften"
  click_row retouch-soften-row gently
  screen_settled
  shot retouch-soften-tool
  drag $((ox + 600)) $((oy + 450)) $((ox + 700)) $((oy + 450))
  current_step retouch-soften-ticked Brighten
  click_row retouch-tone-row Brighten
  current_step retouch-tone-ticked copy
  export_copy retouch "$files/face-copy.png"
  done_shown retouch-done
  home

  echo "- Make a collage: Place through its row"
  open_with_card collage collage
  before=$(windows)
  click_row collage-place-row Place
  answer_file_dialog "$before" "the Place row opened no dialog" "$files/second.png"
  wait_for "$log" "[INFO corvel_app::editor] placed second" 30
  current_step collage-placed Arrange
  click_row collage-arrange-row Arrange
  screen_settled
  drag $((ox + 640)) $((oy + 430)) $((ox + 700)) $((oy + 470))
  current_step collage-arranged copy
  export_copy collage "$files/collage.png"
  done_shown collage-done
  # The program and the window manager go; the X server stays for the next run.
  kill -KILL "$lumara_pid" $wm_pid 2>/dev/null || true
  wait "$lumara_pid" $wm_pid 2>/dev/null || true
}

run_guides none
echo "- again under openbox"
run_guides openbox
echo "ok   guides: three task guides run from their cards to Done in the simple mode"
