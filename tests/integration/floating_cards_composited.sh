#!/usr/bin/env bash
# Floating cards under a compositing manager (xcompmgr on the script's own Xvfb). The program
# must say in its log that it found the manager, and the mix-mode popover must float as a
# rounded card on a translucent window: no black pixel anywhere, the picture's surroundings
# showing through at the card's corners, and a soft shadow below it (darker than the same spot
# without the popover, far from black). The tooltip and the Edit menu show no black frame
# either, and the tooltip casts the same soft shadow below its card. A second run starts the
# manager only after the program has shown the popover and the app menu once (opaque, without
# a shadow): their next shows cast the shadow. Shots in
# test-artifacts/floating-cm-*.png; LUMARA_DARK=1 takes the same walk in dark.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script floating-cm
fail() {
  echo "FAIL: $*" >&2
  [ -f "${log:-}" ] && { cp "$log" "$artifacts/floating-cm-fail.log"; grep -v TRACE "$log" | tail -n 20 >&2; }
  exit 1
}
for t in Xvfb xcompmgr xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done
dark=${LUMARA_DARK:-0}
theme=$([ "$dark" = 1 ] && echo dark || echo light)
# The darkest channel value counted as black: the light theme's darkest ink is #18181b.
limit=$([ "$dark" = 1 ] && echo 0 || echo 10)
found="compositing manager found"

# The brightness (sum of the three channels) of SHOT at X,Y.
level_at() {
  convert "$1" -crop "1x1+${2}+${3}" +repage -depth 8 txt:- |
    sed -n 's/^0,0: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk '{ print $1 + $2 + $3 }'
}
start_cm() {
  xcompmgr -n >>"$work/xcompmgr.err" 2>&1 &
  pids+=("$!")
  sleep 0.5
}

# launch: a fresh program on a fresh display, its window at 0,0, $gx $gy its corner.
launch() {
  program_home
  [ "$dark" = 1 ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
  convert -size 320x240 xc:'rgb(200,170,120)' "$files/pic.png"
  log_level=trace start_lumara "$work/editor.err" "$files/pic.png"
  wait_for "$log" "[INFO corvel_app::editor] opened $files/pic.png" 60
  find_window "Orvane Lumara"
  xdotool windowsize --sync "$win" 1280 1000 2>/dev/null || true
  xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 1
  window_origin
}

# popover SHOT: opens the mix-mode popover, photographs the screen and closes it again; $cx $cy
# $cw $ch are its card, $base the shot of the same screen before it opened.
popover() {
  wait_for "$log" "] control brush-blend " 20
  read -r x y < <(centre_of brush-blend)
  xdotool mousemove --sync 0 1023
  sleep 0.3
  base=$work/base-$1.png
  import -window root "$base"
  local before
  before=$(grep -cF "] popover " "$log" || true)
  xdotool mousemove --sync "$x" "$y" click 1
  sleep 1
  [ "$(grep -cF "] popover " "$log" || true)" -gt "$before" ] || fail "the popover did not open"
  import -window root "$artifacts/floating-cm-$1.png"
  xdotool key --clearmodifiers Escape
  sleep 0.5
  read -r cx cy cw ch < <(grep -F "] popover " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
}

# shadow_below SHOT: how much darker the screen is 3 px below the card's middle than before.
shadow_below() {
  local sx=$((cx + cw / 2)) sy=$((cy + ch + 3))
  echo $(($(level_at "$base" "$sx" "$sy") - $(level_at "$1" "$sx" "$sy")))
}

# menu SHOT: opens the app menu, photographs the screen and closes it again; $mode is how the
# program drew it (translucent or opaque), $cx $cy $cw $ch its card, $base the screen before.
menu() {
  local mx my mw mh before
  wait_for "$log" "] layout app-menu " 20
  read -r mx my mw mh <<<"$(rect_of app-menu)"
  xdotool mousemove --sync 0 1023
  sleep 0.3
  base=$work/base-$1.png
  import -window root "$base"
  before=$(grep -cF "] menu " "$log" || true)
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  sleep 0.8
  [ "$(grep -cF "] menu " "$log" || true)" -gt "$before" ] || fail "the app menu did not open"
  import -window root "$artifacts/floating-cm-$1.png"
  xdotool key --clearmodifiers Escape
  sleep 0.5
  read -r mode cx cy cw ch < <(grep -F "] menu " "$log" | tail -1 | awk '{print $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF}')
}

# translucent_card SHOT: the popover in SHOT floats with its shadow on a blending desktop.
translucent_card() {
  local shot=$artifacts/floating-cm-$1.png n
  n=$(black_in "$shot" 80 0 1200 1000)
  echo "  black pixels around the card: $n"
  [ "$n" -eq 0 ] || fail "the popover stands in a black frame ($n black pixels)"
  shadow_and_round_corner "$shot" popover
}

# shadow_and_round_corner SHOT WHAT: the card at $cx,$cy in SHOT casts a shadow below it, and its
# corner pixel lies outside the rounded card: the screen before ($base) shows through, barely
# shaded, never the card's fill or a black square corner.
shadow_and_round_corner() {
  local d c0 c1
  d=$(shadow_below "$1")
  echo "  darkening below the $2: $d"
  [ "$d" -ge 6 ] || fail "no shadow below the $2 (darkened by $d)"
  c0=$(level_at "$base" "$cx" "$cy")
  c1=$(level_at "$1" "$cx" "$cy")
  echo "  the $2's top-left corner: $c1 (before $c0)"
  [ $((c0 - c1)) -le 30 ] && [ $((c1 - c0)) -le 30 ] || fail "the $2's corner is square ($c1, was $c0)"
}

echo "- a compositing manager started before the program ($theme)"
start_xvfb 1280x1024
start_cm
launch
wait_for "$log" "$found" 20
grep -F "$found" "$log" | head -1 | sed 's/^/  /'
echo "- the options bar's mix-mode popover"
popover popover-$theme
translucent_card popover-$theme

xdotool mousemove --sync 0 1023
sleep 0.3
base=$work/base-tooltip.png
import -window root "$base"
floating_tip_and_menus "$artifacts/floating-cm-tooltip-$theme.png" "$artifacts/floating-cm-menu-$theme.png" 1000
echo "- the tooltip's shadow"
line=$(grep -F "] tooltip " "$log" | tail -1)
[ -n "$line" ] || fail "the program did not say where the tooltip stood"
read -r cx cy cw ch < <(awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}' <<<"$line")
shadow_and_round_corner "$artifacts/floating-cm-tooltip-$theme.png" tooltip

echo "- a compositing manager started after the program ($theme)"
stop_all
rm -rf "$work/data" "$work/files" "$work/display"
start_xvfb 1280x1024
launch
grep -qF "no compositing manager" "$log" || fail "the program did not say it found no compositing manager"
popover late-before-$theme
n=$(black_in "$artifacts/floating-cm-late-before-$theme.png" 80 0 1200 1000)
d=$(shadow_below "$artifacts/floating-cm-late-before-$theme.png")
echo "  without the manager: $n black pixels, darkening below the card $d"
[ "$n" -eq 0 ] || fail "the opaque popover stands in a black frame ($n black pixels)"
[ "$d" -le 3 ] && [ "$d" -ge -3 ] || fail "an opaque popover casts a shadow (darkened by $d)"
menu late-menu-before-$theme
echo "  the app menu without the manager: $mode"
[ "$mode" = opaque ] || fail "the app menu was drawn $mode without a compositing manager"
start_cm
popover late-after-$theme
grep -qF "$found" "$log" || fail "the program did not notice the compositing manager"
translucent_card late-after-$theme
echo "- the app menu made before the manager started"
menu late-menu-after-$theme
n=$(black_in "$artifacts/floating-cm-late-menu-after-$theme.png" 80 0 1200 1000)
d=$(shadow_below "$artifacts/floating-cm-late-menu-after-$theme.png")
echo "  drawn $mode: $n black pixels, darkening below the card $d"
[ "$mode" = translucent ] || fail "the app menu stayed $mode under the compositing manager"
[ "$n" -eq 0 ] || fail "the app menu stands in a black frame ($n black pixels)"
[ "$d" -ge 6 ] || fail "no shadow below the app menu (darkened by $d)"
echo "PASS floating_cards_composited"
