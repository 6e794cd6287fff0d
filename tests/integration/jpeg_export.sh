#!/usr/bin/env bash
# The JPEG export of a 24 MP photo-like picture in the real program under Xvfb (1600 x 1000), once
# as a plain JPEG and once carrying an embedded sRGB profile, as a camera writes it: the photo
# opens; ctrl-shift-e opens "Export a copy"; JPEG and quality 90 are chosen; "Export…" asks for a
# path, typed into the save dialog. The file is a 6000 x 4000 JPEG at quality 90 with the 4:4:4
# sampling of every export, it keeps the profile when the photo had one, its pixels are the
# photo's (ImageMagick's mean difference under 1.5 %), and the program says "Exported …" on
# screen. The time from the dialog's Enter to the finished file is printed with the load and the
# cores, and the program's own account of its encoding, with the file written beside it, and of
# the flush that waits for the rest (the benchmark bench/vips/jpeg_file_export_vips_bench sets
# them beside libvips and beside the whole file written once encoded). What the time holds besides
# them, the wait before the export's task starts, stays within 200 ms: the path is typed through a
# folder of 3000 other pictures, whose listing in the dialog must not keep its Enter waiting.
# Screenshots in test-artifacts/jpeg-export-*.
# Its 200 ms bound is wall-clock time, which other scripts and the fuzz build beside it stretch.
# integration: alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script jpeg-export
for t in Xvfb xdotool convert import identify compare tesseract; do
  command -v $t >/dev/null || fail "$t is missing"
done

start_xvfb 1600x1000
program_home
photo_jpeg_pair 6000x4000 'rgb(40,90,200)-rgb(230,200,60)'
(cd "$work" && touch other-{1..3000}.jpg)

# The newest "control <id> x y w h" line of the sheets: clicks the middle (or x + $2).
click() {
  local at
  at=$(grep -F "corvel_app::editor::sheets] control $1 " "$log" | tail -1 |
    awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
  [ -n "$at" ] || fail "no position of $1 in the log"
  read -r x y w h <<<"$at"
  xdotool mousemove $((x + ${2:-$((w / 2))})) $((y + h / 2)) click 1
  sleep 0.4
}
key() { xdotool key --clearmodifiers "$@"; }

# export_photo NAME: opens $files/NAME.jpg, exports it as $files/NAME-out.jpg and checks the file.
export_photo() {
  local name=$1 out=$files/$1-out.jpg
  log_level=trace open_on_screen "$work/editor-$name.err" "[INFO corvel_app::editor] opened $files/$name.jpg" "$files/$name.jpg"
  sleep 2
  key ctrl+shift+e
  wait_for "$log" "control export-format " 20
  sleep 0.5
  click export-format 12
  key Right
  wait_for "$log" "control export-quality/value " 10
  sleep 0.5
  click export-quality/value
  key ctrl+a
  xdotool type --delay 20 90
  key Return
  sleep 3 # the sheet's estimate lands
  local before t0 t1 deadline
  before=$(windows)
  click sheet-ok
  xdotool mousemove 0 0
  answer_file_dialog "$before" "no save dialog after Export…" "$out"
  t0=$(date +%s.%N) # the dialog's Enter was the last key
  # The file appears under its name only once it is whole: it is written beside and renamed.
  deadline=$(($(date +%s) + 30))
  until [ -f "$out" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$out was not written within 30 s"
    sleep 0.01
  done
  t1=$(date +%s.%N)
  wait_for "$log" "[INFO corvel_app::editor] exported $out" 10
  sleep 0.6
  local own total wait
  own=$(grep -F "export of $out: " "$log" | tail -1 | sed 's/.*: encoded/encoded/')
  total=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b - a) * 1000 }')
  # What the time from the Enter holds beyond the encoding with the file's write beside it and
  # the flush of what the disk had not taken: the wait before the task starts, the Enter's way
  # to the dialog among them.
  wait=$(awk -v t="$total" -v o="$own" 'BEGIN { split(o, w, " "); printf "%.0f", t - w[5] - w[9] }')
  local shot=$artifacts/jpeg-export-$name.png
  import -window root "$shot"
  echo "  $name: exported in $total ms from the dialog's Enter, $own by the program's log," \
    "$wait ms besides (load $(cut -d' ' -f1 /proc/loadavg), $(cores) cores); screenshot $shot"
  [ "$wait" -le 200 ] || fail "the export started $wait ms after the dialog's Enter"
  # The toast stands above the status bar, below the middle of the canvas: read light on dark.
  convert "$shot" -crop 700x70+450+880 +repage -negate -resize 200% "$work/toast.png"
  tesseract "$work/toast.png" - 2>/dev/null | grep -qF "Exported $name-out.jpg" ||
    fail "no \"Exported $name-out.jpg\" on screen ($shot)"
  read -r kind w h quality sampling < <(identify -format '%m %w %h %Q %[jpeg:sampling-factor]\n' "$out")
  [ "$kind $w $h $quality" = "JPEG 6000 4000 90" ] || fail "$out is $kind ${w}x$h at quality $quality"
  [ "$sampling" = 1x1,1x1,1x1 ] || fail "$out is sampled $sampling, not 4:4:4"
  local icc=no
  identify -verbose "$out" | grep -qi "icc" && icc=yes
  [ "$icc" = "$2" ] || fail "$out carries a profile: $icc, wanted $2"
  local diff
  diff=$({ compare -metric MAE "$files/$name.jpg" "$out" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/')
  awk -v d="$diff" 'BEGIN { exit !(d < 0.015) }' || fail "$out differs from the photo by $diff"
  echo "  $out: JPEG 6000x4000, quality 90, 4:4:4, profile $icc, mean difference $diff"
  kill "$lumara_pid" 2>/dev/null || true
  wait "$lumara_pid" 2>/dev/null || true
  rm -f "$log"
}

echo "- a plain 24 MP photo exported as JPEG at quality 90"
export_photo plain no
echo "- the same photo with its sRGB profile"
export_photo tagged yes
echo "jpeg_export: ok"
