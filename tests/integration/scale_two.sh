#!/usr/bin/env bash
# The editor at scale 2 on a 1920x1080 screen (QT_SCALE_FACTOR=2: 960x540 of the program's
# pixels) under Xvfb, in the advanced mode, in English light and German dark: the colour chips
# at the rail's foot stand whole inside the window and clear of every tool button in sight, also
# of the Zoom tool once Z has chosen it (the rail scrolls to it); the Export sheet (ctrl-shift-e)
# keeps 12 px from the window's edges and its Quality and Size sliders have the height their
# handle needs inside the card. Places come from the trace log ("control <id> x y w h", the
# program's pixels). Screenshots in test-artifacts/scale_two-<language>-<mode>-<screen>-*.png.
# LUMARA_SCREEN (1920x1080) and LUMARA_SCALE (2) run the same checks on another screen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script scale2 QT_SCALE_FACTOR
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done
screen=${LUMARA_SCREEN:-1920x1080} scale=${LUMARA_SCALE:-2}
start_xvfb "$screen"
convert -size 1200x800 gradient:'#4a7bd0-#e8c070' -depth 8 "PNG24:$work/photo.png"
SW=${screen%x*} SH=${screen#*x}
W=$((SW / scale)) H=$((SH / scale))

# place TARGET ID: the newest "x y w h" the trace gave ID, from the log lines of TARGET.
place() { { grep -F "$1] control $2 " "$log" || true; } | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'; }
# overlap A B: whether two "x y w h" boxes share a pixel.
overlap() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
    exit !(p[1] < q[1] + q[3] && q[1] < p[1] + p[3] && p[2] < q[2] + q[4] && q[2] < p[2] + p[4]) }'
}
# inside A B M: whether box A lies inside box B with M pixels to spare on every side.
inside() {
  awk -v a="$1" -v b="$2" -v m="$3" 'BEGIN { split(a, p, " "); split(b, q, " ");
    exit !(p[1] >= q[1] + m && p[2] >= q[2] + m && p[1] + p[3] <= q[1] + q[3] - m &&
           p[2] + p[4] <= q[2] + q[4] - m) }'
}
# seen A CLIP: the part of A inside CLIP, "x y w h" (w or h 0 when none).
seen() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
    x = p[1] > q[1] ? p[1] : q[1]; y = p[2] > q[2] ? p[2] : q[2];
    r = p[1] + p[3] < q[1] + q[3] ? p[1] + p[3] : q[1] + q[3];
    b2 = p[2] + p[4] < q[2] + q[4] ? p[2] + p[4] : q[2] + q[4];
    printf "%d %d %d %d\n", x, y, (r > x ? r - x : 0), (b2 > y ? b2 - y : 0) }'
}
# chips_clear WHAT: the chips whole in the window and off every button the rail shows.
chips_clear() {
  local rail chip id box vis
  rail=$(place editor::chrome rail-scroll)
  [ -n "$rail" ] || fail "$tag: no trace line places the rail's buttons"
  for chip in fg-chip bg-chip; do
    box=$(place editor::chrome "$chip")
    [ -n "$box" ] || fail "$tag: no trace line places $chip"
    inside "$box" "0 0 $W $H" 0 || fail "$tag, $1: $chip at $box is not whole inside the ${W}x$H window"
    for id in $(grep -o "editor::chrome] control rail-[a-z-]*" "$log" | awk '{print $3}' | sort -u); do
      [ "$id" = rail-scroll ] && continue
      vis=$(seen "$(place editor::chrome "$id")" "$rail")
      read -r _ _ vw vh <<<"$vis"
      [ "$vw" -gt 0 ] && [ "$vh" -gt 0 ] || continue
      overlap "$vis" "$box" && fail "$tag, $1: $chip at $box lies over $id (in sight at $vis)"
    done
  done
  return 0
}

run() {
  local lang=$1 mode=$2
  tag=$lang-$mode-$screen
  echo "- $tag"
  program_home
  data=$work/data-$tag
  log=$data/com.orvane.corvel/logs/app.log
  mkdir -p "$data/com.orvane.corvel"
  printf '{"appearance": "%s", "language": "%s", "welcomed": true, "advanced": true}\n' \
    "$mode" "$lang" >"$data/com.orvane.corvel/preferences.json"
  QT_SCALE_FACTOR=$scale log_level=trace start_lumara "$work/editor.err" "$work/photo.png"
  wait_for "$log" "opened $work/photo.png" 60
  wait_for "$log" "editor::chrome] control bg-chip " 20
  focus_window "Orvane Lumara"
  xdotool windowmove "$win" 0 0 windowsize "$win" "$SW" "$SH"
  xdotool mousemove --sync $((SW - 20)) $((SH / 2))
  sleep 1.5
  import -window root "$artifacts/scale_two-$tag-editor.png"
  echo "  screenshot: $artifacts/scale_two-$tag-editor.png"
  chips_clear "the move tool"

  xdotool key --clearmodifiers z
  sleep 1
  import -window root "$artifacts/scale_two-$tag-zoom.png"
  echo "  screenshot: $artifacts/scale_two-$tag-zoom.png"
  local zoom rail
  zoom=$(place editor::chrome rail-zoom) rail=$(place editor::chrome rail-scroll)
  inside "$zoom" "$rail" 0 || fail "$tag: the chosen Zoom tool at $zoom is not whole in sight ($rail)"
  chips_clear "the zoom tool"

  xdotool key --clearmodifiers ctrl+shift+e
  wait_for "$log" "control export-format " 20
  sleep 0.5
  # JPEG, the format after the first: its Quality slider shows too.
  local fx fy fw fh
  read -r fx fy fw fh <<<"$(place editor::sheets export-format)"
  xdotool mousemove --sync $(((fx + 12) * scale)) $(((fy + fh / 2) * scale)) click 1
  xdotool key --clearmodifiers Right
  xdotool mousemove --sync $((SW - 20)) $((SH / 2))
  wait_for "$log" "control export-quality/track " 20
  sleep 1.5
  import -window root "$artifacts/scale_two-$tag-export.png"
  echo "  screenshot: $artifacts/scale_two-$tag-export.png"
  local card track id
  card=$(place editor::sheets sheet-frame)
  [ -n "$card" ] || fail "$tag: no trace line places the Export sheet's card"
  inside "$card" "0 0 $W $H" 12 || fail "$tag: the Export sheet's card at $card keeps less than 12 px from the window's edges"
  for id in export-quality/track export-scale/track; do
    track=$(place editor::sheets "$id")
    [ -n "$track" ] || fail "$tag: no trace line places $id"
    read -r _ _ _ th <<<"$track"
    [ "$th" -ge 26 ] || fail "$tag: $id is $th px high, its handle needs 26"
    inside "$track" "$card" 0 || fail "$tag: $id at $track stands outside the card $card"
  done
  # The program goes; the X server stays for the next run.
  kill -KILL "$lumara_pid" 2>/dev/null || true
  wait "$lumara_pid" 2>/dev/null || true
}

run en light
run de dark
echo "  the chips stand clear and whole, the Export sheet keeps its margin and its sliders whole"
