#!/usr/bin/env bash
# The inspector in the real program under Xvfb: a PNG is opened, the History tab records Auto
# tone as an action and stops; "actions.json" (read with python3 -m json.tool) holds "Action 1"
# with its step; a second picture, handed to the running program, gets the action played as one
# step; the Pen draws a path by mouse, which the Paths view keeps under a name, renames and
# deletes (shot to test-artifacts/inspector-paths.png with the saved path); the Channels view
# reads "All colours (RGB)" with its toolbar above the list (test-artifacts/inspector-channels.png);
# the panel's edge dragged 60 px left widens the panel by as much and "preferences.json" keeps
# the width (test-artifacts/inspector-wide.png); the Adjust tab with the second picture's histogram is shot to test-artifacts/inspector.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script inspector
# LUMARA_FAIL_SHOT names a screenshot taken when a step fails.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${LUMARA_FAIL_SHOT:-}" ] && import -window root "$LUMARA_FAIL_SHOT"
  [ -f "${log:-}" ] && tail -n 20 "$log" >&2
  exit 1
}
click() {
  local x y
  read -r x y < <(centre_of "$1")
  xdotool mousemove --sync "$x" "$y"
  sleep 0.2
  xdotool click 1
  sleep 0.5
}
# Waits until a trace line placing `$1` is newer than the `$2`-th one.
wait_for_new() {
  local deadline=$(( $(date +%s) + 20 ))
  until [ "$(grep -cF "] control $1 " "$log" || true)" -gt "$2" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no new place for \"$1\""
    sleep 0.2
  done
}
count_of() { grep -cF "] control $1 " "$log" || true; }

# LUMARA_SCREEN (1200x800) and LUMARA_DARK=1 take the same walk at another size or in dark.
screen=${LUMARA_SCREEN:-1200x800}
start_xvfb "$screen"
program_home
[ "${LUMARA_DARK:-0}" = 1 ] && printf '{"appearance": "dark"}\n' >"$data/com.orvane.corvel/preferences.json"
convert -size 320x240 gradient:'#402010-#e0c080' "$files/first.png"
convert -size 320x240 gradient:'#103060-#a0d0f0' "$files/second.png"

# The program itself, not a subshell around it, is started in the background, so the cleanup's
# kill ends it before $work is removed; a left program kept writing its journal there.
log_level=trace start_lumara "$work/editor.err" "$files/first.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/first.png" 60
find_window "Orvane Lumara"
xdotool windowsize --sync "$win" "${screen%x*}" "${screen#*x}" 2>/dev/null || true
xdotool windowmove --sync "$win" 0 0 2>/dev/null || true
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 1

echo "- History tab: Record, Auto tone, Stop"
wait_for "$log" "] control inspector-tabs-2 " 20
click inspector-tabs-2
wait_for "$log" "] control action-record " 20
click action-record
wait_for "$log" "] control action-stop " 20
# The canvas's keys work right after a click in the panel.
xdotool key --clearmodifiers ctrl+shift+l
wait_for "$log" "] control history-1 " 20
stops=$(count_of action-stop)
click action-stop
wait_for "$log" "] control action-play-0 " 20

echo "- actions.json holds Action 1 with the Auto tone step"
actions=$(find "$data" -name actions.json | head -1)
[ -n "$actions" ] || fail "no actions.json was written"
python3 -m json.tool "$actions" >"$work/actions.pretty" || fail "actions.json is not JSON"
python3 - "$actions" <<'PY' || fail "unexpected actions.json: $(cat "$work/actions.pretty")"
import json, sys
doc = json.load(open(sys.argv[1]))
actions = doc["actions"] if isinstance(doc, dict) else doc
assert len(actions) == 1, actions
first = actions[0]
name = first["name"] if isinstance(first, dict) else first[0]
steps = first["steps"] if isinstance(first, dict) else first[1]
assert name == "Action 1", name
assert len(steps) == 1, steps
assert "auto" in json.dumps(steps[0]).lower(), steps
print("  " + name + ": " + json.dumps(steps[0]))
PY

echo "- a second picture, handed to the running program, plays the action"
rows=$(count_of history-1)
HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=trace "$bin" \
  "$files/second.png" >>"$work/editor.err" 2>&1 || true
wait_for "$log" "[INFO corvel_app::editor] opened $files/second.png" 60
sleep 1
wait_for_new history-0 0
rows=$(count_of history-1)
click action-play-0
wait_for_new history-1 "$rows"

echo "- the Pen draws a path by mouse; the Paths view keeps, renames and deletes it"
# Three clicks around the middle of the canvas (between the tool rail and the side panel, below
# the bars) and a fourth on the first point, which closes the path into the work path.
read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' |
  paste -sd' ')
cx=$(( gx + 80 + (${screen%x*} - 80 - 304) / 2 ))
cy=$(( gy + 90 + (${screen#*x} - 130) / 2 ))
click inspector-tabs-1
wait_for "$log" "] control layers-view/segment-2 " 20
click layers-view/segment-2
wait_for "$log" "] control no-paths-action " 20
# The empty view's "Draw a path" chooses the Pen, once the page has settled where it stands.
sleep 1
click no-paths-action
sleep 0.3
for point in "-60 -40" "60 -40" "0 50" "-60 -40"; do
  read -r dx dy <<<"$point"
  xdotool mousemove --sync $(( cx + dx )) $(( cy + dy )) click 1
  sleep 0.3
done
wait_for "$log" "] control paths-work " 20
wait_for "$log" "] control paths-select " 20
kept=$(count_of paths-p0)
click path-save
wait_for_new paths-p0 "$kept"
read -r x y < <(centre_of paths-p0)
xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.5
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "Roof line"
xdotool key --clearmodifiers Return
wait_for "$log" "label paths-p0 Roof line" 20
echo "  saved and renamed: $(grep -F "label paths-p0 " "$log" | tail -1)"
sleep 1
paths_shot=$artifacts/${LUMARA_PATHS_SHOT:-inspector-paths.png}
import -window root "$paths_shot"
echo "  screenshot: $paths_shot"
click paths-p0
empty=$(count_of no-paths-action)
click path-delete
wait_for_new no-paths-action "$empty"
echo "  deleted: the Paths view offers the Pen again"

echo "- the Channels view names the composite by the colour model, its toolbar above the list"
click layers-view/segment-1
wait_for "$log" "label channels-all All colours (RGB)" 20
wait_for "$log" "] control channels-c2 " 20
load_y=$(grep -F "] control channel-load " "$log" | tail -1 | awk '{print $(NF-2)}')
row_y=$(grep -F "] control channels-all " "$log" | tail -1 | awk '{print $(NF-2)}')
[ "$load_y" -lt "$row_y" ] || fail "the channels toolbar ($load_y) is not above the list ($row_y)"
sleep 1
channels_shot=$artifacts/${LUMARA_CHANNELS_SHOT:-inspector-channels.png}
import -window root "$channels_shot"
echo "  screenshot: $channels_shot"
click layers-view/segment-0

echo "- the panel's edge, dragged 60 px left, widens the panel and keeps the width"
read -r ex ey < <(centre_of panel-edge)
tab_x=$(grep -F "] control inspector-tabs-0 " "$log" | tail -1 | awk '{print $(NF-3)}')
placed=$(count_of inspector-tabs-0)
xdotool mousemove --sync "$ex" "$ey" mousedown 1
for dx in 15 30 45 60; do
  xdotool mousemove --sync $(( ex - dx )) "$ey"
  sleep 0.1
done
xdotool mouseup 1
wait_for_new inspector-tabs-0 "$placed"
deadline=$(( $(date +%s) + 10 ))
until new_x=$(grep -F "] control inspector-tabs-0 " "$log" | tail -1 | awk '{print $(NF-3)}')
  [ $(( tab_x - new_x )) -eq 60 ]; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the tabs moved from x $tab_x to $new_x, not 60 px left"
  sleep 0.2
done
prefs=$(find "$data" -name preferences.json | head -1)
deadline=$(( $(date +%s) + 10 ))
until python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])).get("panel_width") != 364)' \
  "$prefs" 2>/dev/null; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "preferences.json keeps no width of 364: $(cat "$prefs")"
  sleep 0.2
done
echo "  the tabs moved 60 px left; preferences.json keeps panel_width 364"
sleep 1
wide_shot=$artifacts/${LUMARA_WIDE_SHOT:-inspector-wide.png}
import -window root "$wide_shot"
echo "  screenshot: $wide_shot"

echo "- the Adjust tab shows the second picture's histogram"
click inspector-tabs-0
wait_for "$log" "] control histogram-pixels " 20
# LUMARA_SHOT_TAB=2 photographs the History tab instead.
[ "${LUMARA_SHOT_TAB:-0}" = 0 ] || click "inspector-tabs-$LUMARA_SHOT_TAB"
sleep 1
shot=$artifacts/${LUMARA_SHOT:-inspector.png}
import -window root "$shot"
echo "  screenshot: $shot"
echo OK
