#!/usr/bin/env bash
# The start screen of the real program under Xvfb from the window's narrowest up, and a lesson
# started from it, in English and German, light and dark, at 1280x720, 1600x1000, 960x600 (the
# window's least width) and at scale 2 on 1920x1080:
# - by the program's layout report, no text of the window is cut short without "…" and none
#   reaches past the window's right edge (test-artifacts/start-fit-<run>.png);
# - with the Brush of a new editor, a click on "Make a collage" (found by the search) and the
#   pointer left where it clicked: 3 s later the options bar reads Move's name and the rail's Move button is drawn as
#   the chosen one, Brush's no longer (start-fit-<run>-lesson.png).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script start-fit QT_SCALE_FACTOR
for t in Xvfb xdotool import convert tesseract python3; do
  command -v $t >/dev/null || fail "$t is missing"
done

# fits WIDTH HEIGHT: fails when the report holds a text cut short or reaching past WIDTH. A
# wrapped text below HEIGHT is in the part of the page the user scrolls to, which the report
# takes for cut while the page's thin bar rests hidden.
fits() {
  python3 - "$report" "$1" "$2" "$tag" <<'EOF' || fail "$tag: the start screen does not fit ($shot)"
import json, sys
report, width, height, tag = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
bad = []
for line in open(report, encoding="utf-8"):
    f = json.loads(line)
    if f["cut"] and f["wrapped"] and f["y"] + f["h"] > height:
        continue
    if f["cut"]:
        bad.append('%s "%s" needs %.0f, has %.0f' % (f["id"], f["text"], f["needed"], f["given"]))
    elif f["x"] + f["w"] > width:
        bad.append('%s "%s" ends at %d, past %d' % (f["id"], f["text"], f["x"] + f["w"], width))
for b in bad:
    print("  %s: %s" % (tag, b))
sys.exit(1 if bad else 0)
EOF
}

# settle: the program has rewritten its report twice since, so what it was asked is painted.
settle() {
  local before now changes=0 deadline=$(($(date +%s) + 15))
  before=$(stat -c %.9Y "$report" 2>/dev/null || echo none)
  while [ "$changes" -lt 2 ] && [ "$(date +%s)" -lt "$deadline" ]; do
    sleep 0.2
    now=$(stat -c %.9Y "$report" 2>/dev/null || echo none)
    [ "$now" = "$before" ] || { changes=$((changes + 1)); before=$now; }
  done
}

# report_box ID: "x y w h" on the screen of the element ID by the newest report.
report_box() {
  python3 - "$report" "$1" "$scale" <<'EOF'
import json, sys
k, box = int(sys.argv[3]), None
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    if f["id"].split("/")[-1] == sys.argv[2]:
        box = (f["x"] * k, f["y"] * k, f["w"] * k, f["h"] * k)
if box:
    print(*box)
EOF
}

# trace_box ID: "x y w h" on the screen of the control ID by the newest trace line placing it.
trace_box() {
  grep -F "] control $1 " "$log" | grep -v hidden | tail -1 |
    awk -v k="$scale" '{ print $(NF-3) * k, $(NF-2) * k, $(NF-1) * k, $NF * k }'
}

# tinted ID: how many pixels of the control ID in $shot carry a strong colour (the chosen rail
# button's icon is drawn in the accent, the others in grey).
tinted() {
  local x y w h
  read -r x y w h < <(trace_box "$1")
  [ -n "${h:-}" ] || fail "$tag: no trace line places $1"
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -fx 'max(r,max(g,b))-min(r,min(g,b))' \
    -threshold 25% -format '%[fx:int(mean*w*h)]' info:
}

run() {
  local lang=$1 mode=$2 size=$3
  scale=${4:-1}
  tag=$lang-$mode-$size
  [ "$scale" = 1 ] || tag=$tag-x$scale
  echo "- $tag"
  data=$work/$tag/data
  log=$data/com.orvane.corvel/logs/app.log
  report=$work/$tag/report.jsonl
  mkdir -p "$data/com.orvane.corvel" "$work/$tag/home"
  printf '{"appearance": "%s", "language": "%s", "welcomed": true}\n' "$mode" "$lang" \
    >"$data/com.orvane.corvel/preferences.json"
  start_xvfb "$size"
  local w=${size%x*} h=${size#*x} x y bw bh
  HOME=$work/$tag/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    LUMARA_LAYOUT_REPORT=$report SCRIVEL_LOG=trace "$bin" >>"$work/err" 2>&1 &
  pids+=("$!")
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  focus_window "Orvane Lumara"
  xdotool windowmove "$win" 0 0
  [ "$scale" != 1 ] || xdotool windowsize "$win" "$w" "$h"
  xdotool mousemove --sync "$((w - 1))" "$((h - 1))"
  settle
  shot=$artifacts/start-fit-$tag.png
  import -window root "$shot"
  echo "  $shot"
  fits "$((w / scale))" "$((h / scale))"

  # The search lists the lesson first (by its English key words in every language), near the
  # top of the shortest window; a click on its row, where the report places it, and the pointer
  # stays there from then on.
  xdotool key --clearmodifiers ctrl+k
  sleep 0.3
  xdotool type --delay 20 collage
  settle
  read -r x y bw bh < <(report_box hit0)
  [ -n "${bh:-}" ] || fail "$tag: the search lists no Make a collage"
  xdotool mousemove --sync "$((x + bw / 2))" "$((y + bh / 2))" click 1
  sleep 3
  shot=$artifacts/start-fit-$tag-lesson.png
  import -window root "$shot"
  echo "  $shot"
  local move brush title want
  move=$(tinted rail-move)
  brush=$(tinted rail-brush)
  [ "$move" -gt 20 ] && [ "$brush" -lt 5 ] ||
    fail "$tag: the rail does not show Move as chosen (coloured pixels: Move $move, Brush $brush; $shot)"
  # The options bar's title, the tool's name, read where the report places it.
  read -r x y bw bh < <(report_box options-title)
  [ -n "${bh:-}" ] || fail "$tag: the options bar has no title"
  convert "$shot" -crop "${bw}x${bh}+${x}+${y}" +repage -resize 400% -colorspace gray \
    "$work/title.png"
  [ "$mode" = light ] || convert "$work/title.png" -negate "$work/title.png"
  title=$(tesseract "$work/title.png" - --psm 7 2>/dev/null | tr -d '\n')
  want=$(python3 "$here/l10n_tables.py" text tool_texts.h name_move "$lang")
  [[ $title == *"$want"* ]] || fail "$tag: the options bar reads \"$title\", not \"$want\" ($shot)"
  echo "  the options bar reads $title; the rail shows Move chosen"
  stop_all
}

if [ -n "${START_FIT_ONLY:-}" ]; then
  # One run to look into a failure: START_FIT_ONLY="de light 960x600 [SCALE]".
  read -r -a only <<<"$START_FIT_ONLY"
  run "${only[@]}"
else
  run en light 1280x720
  run de dark 1600x1000
  run de light 960x600
  run en dark 1920x1080 2
fi
echo "PASS"
