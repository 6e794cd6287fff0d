#!/usr/bin/env bash
# A sheet keeps the picture in sight, in the real program under Xvfb, with and without a window
# manager: a small green picture opens at 100 % in a 1600 x 1000 screen; ctrl-shift-e opens
# "Export a copy", which stands in the middle of the window, where the picture is; with the
# pointer parked the screenshot shows at least 90 % of the picture's pixels (dimmed green)
# beside the sheet. Over a picture that fills the canvas the sheet stays in the middle. Screenshots
# in test-artifacts/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script sheetpic
program_home
convert -size 300x200 xc:'rgb(40,200,90)' "$files/small.png"
convert -size 3000x2000 xc:'rgb(40,200,90)' "$files/large.png"

# green_in SHOT: how many pixels of SHOT are the picture's green, dimmed or not.
green_in() { count_pixels "$1" - "g > r + 50 and g > b + 40"; }
one_run() {  # WM PICTURE
  local wm=$1 pic=$2 tag="$1-$2" before after shown
  stop_all
  start_xvfb 1600x1000
  if [ "$wm" = openbox ]; then
    start_openbox
  fi

  rm -f "$log"
  log_level=trace start_lumara "$work/editor.err" "$files/$pic.png"
  wait_for "$log" "[INFO corvel_app::editor] opened $files/$pic.png" 60
  focus_window "Orvane Lumara"
  xdotool mousemove 2 998
  sleep 1.5
  import -window root "$artifacts/sheet-picture-$tag-before.png"
  before=$(green_in "$artifacts/sheet-picture-$tag-before.png")
  xdotool key --clearmodifiers ctrl+shift+e
  wait_for "$log" "control export-format " 20
  sleep 1.5
  import -window root "$artifacts/sheet-picture-$tag.png"
  after=$(green_in "$artifacts/sheet-picture-$tag.png")
  shown=$(( 100 * after / (before > 0 ? before : 1) ))
  echo "  $tag: $before green pixels before the sheet, $after with it ($shown %)"
  echo "  screenshot: $artifacts/sheet-picture-$tag.png"
  [ "$before" -gt 1000 ] || fail "$tag: no picture on screen before the sheet"
  if [ "$pic" = small ]; then
    [ "$shown" -ge 90 ] || fail "$tag: the sheet hides the picture (only $shown % in sight)"
  else
    local x w wx ww
    read -r x _ w _ < <(grep -F "sheets] control export-format " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
    read -r wx ww < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2} /^WIDTH=/{w=$2} END{print x, w}')
    echo "  the sheet's middle at x $(( x + w / 2 )), the window's at x $(( wx + ww / 2 ))"
    [ $(( x + w / 2 - wx - ww / 2 )) -le 3 ] && [ $(( wx + ww / 2 - x - w / 2 )) -le 3 ] ||
      fail "$tag: the sheet left the middle over a picture it cannot keep clear of"
  fi
}

echo "- a small picture at 100 %: the sheet stands beside it"
one_run none small
echo "- a picture filling the canvas: the sheet stays in the middle"
one_run none large
if command -v openbox >/dev/null; then
  echo "- the same under openbox"
  one_run openbox small
  one_run openbox large
fi
echo "PASS"
