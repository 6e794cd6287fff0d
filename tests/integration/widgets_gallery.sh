#!/usr/bin/env bash
# The widget gallery under Xvfb: every component photographed in the light and the dark palette
# (test-artifacts/widgets-light.png, -dark.png), then the colour control driven as a user would:
# open it, drag in the field, type a hex colour, Apply; the swatch on screen shows that colour.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script gallery DBUS_SESSION_BUS_ADDRESS
gallery=${LUMARA_GALLERY:-$(cd "$(dirname "$bin")/../.." && pwd)/tests/ui_gallery/ui_gallery}
[ -x "$gallery" ] || fail "no gallery at $gallery (built with the tests)"
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/packages.d/ui.txt)"
command -v convert >/dev/null || fail "ImageMagick is missing (scripts/packages.d/ui.txt)"

start_xvfb 1280x900

layout=$work/layout.txt
# where ID: "x y w h" of a visible widget, waiting up to 10 s for it to appear.
where() {
  local deadline=$(( $(date +%s) + 10 )) line
  while :; do
    line=$(awk -v id="$1" '$1 == id { print $2, $3, $4, $5; exit }' "$layout" 2>/dev/null || true)
    [ -n "$line" ] && { echo "$line"; return; }
    [ "$(date +%s)" -lt "$deadline" ] || fail "no visible \"$1\" in the gallery"
    sleep 0.1
  done
}
gone() {
  local deadline=$(( $(date +%s) + 10 ))
  while awk -v id="$1" '$1 == id { found = 1 } END { exit !found }' "$layout" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "\"$1\" is still shown"
    sleep 0.1
  done
}
# centre ID [DX DY]: the point DX, DY (default: the middle) inside the widget.
centre() {
  read -r x y w h < <(where "$1")
  echo "$(( x + ${2:-$(( w / 2 ))} )) $(( y + ${3:-$(( h / 2 ))} ))"
}
start() {
  rm -f "$layout"
  QT_QPA_PLATFORM=xcb "$gallery" "$@" --layout "$layout" >"$work/out.txt" 2>"$work/err.txt" &
  gallery_pid=$!
  pids+=("$gallery_pid")
  where gallery >/dev/null
  sleep 0.5
}
stop() {
  kill "$gallery_pid" 2>/dev/null || true
  wait "$gallery_pid" 2>/dev/null || true
}

echo "- every component, light and dark"
for mode in light dark; do
  if [ "$mode" = dark ]; then start --dark; else start; fi
  read -r gx gy gw gh < <(where gallery)
  shot=$artifacts/widgets-$mode.png
  import -window root -crop "${gw}x${gh}+${gx}+${gy}" +repage "$shot"
  echo "  $shot"
  stop
done

echo "- the colour control: drag, hex, Apply"
start
read -r tx ty < <(centre gallery-fill)
xdotool mousemove "$tx" "$ty" click 1
read -r fx fy fw fh < <(where color-field)
xdotool mousemove $(( fx + fw / 4 )) $(( fy + fh / 4 )) mousedown 1
xdotool mousemove $(( fx + fw / 2 )) $(( fy + fh / 2 ))
xdotool mousemove $(( fx + fw * 3 / 4 )) $(( fy + fh / 3 )) mouseup 1
read -r hx hy < <(centre color-hex)
xdotool mousemove "$hx" "$hy" click 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 '#3366CC'
sleep 0.3
read -r px py pw ph < <(where gallery-fill-popover)
import -window root -crop "${pw}x${ph}+${px}+${py}" +repage "$artifacts/widgets-picker.png"
echo "  $artifacts/widgets-picker.png"
read -r ax ay < <(centre color-apply)
xdotool mousemove "$ax" "$ay" click 1
gone color-apply
grep -qx 'applied #3366CC' "$work/out.txt" || fail "Apply reported: $(cat "$work/out.txt")"
# Away from the swatch, so no ring or tooltip covers it.
xdotool mousemove 5 5
sleep 0.5
import -window root "$work/after.png"
read -r tx ty < <(centre gallery-fill)
got=$(convert "$work/after.png" -type TrueColor -format "%[hex:p{$tx,$ty}]" info:)
[ "$got" = 3366CC ] || fail "the swatch shows $got, not 3366CC"
echo "  swatch $got"
stop
echo "widgets gallery: ok"
