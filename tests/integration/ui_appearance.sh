#!/usr/bin/env bash
# The Qt shell from the outside under Xvfb: the window in the dark and the light appearance
# (screenshots in test-artifacts/), and ctrl-q quitting through the shell with status 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script ui DBUS_SESSION_BUS_ADDRESS
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/packages.d/ui.txt)"

start_xvfb 1600x1000

# shoot APPEARANCE EXPECTED_RGB: starts with that preference, photographs the window, checks the
# colour of the window's body and quits with ctrl-q.
shoot() {
  local appearance=$1 expected=$2
  local data=$work/$appearance folder=$work/$appearance/com.orvane.corvel
  mkdir -p "$folder"
  printf '{"appearance": "%s", "language": "en", "welcomed": true}' "$appearance" >"$folder/preferences.json"
  HOME=$(mktemp -d "$work/home-XXXXXX") XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=Debug \
    "$bin" >"$work/$appearance.err" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_for "$folder/logs/app.log" "[DEBUG shell::run] main window open" 60
  sleep 1
  local shot=$artifacts/window-$appearance.png
  import -window root "$shot"
  # The start screen's page beside its content column, in the 1440 x 900 window centred on the
  # 1600 x 1000 screen.
  local got
  got=$(convert "$shot" -type TrueColor -format '%[hex:p{1450,500}]' info:)
  [ "$got" = "$expected" ] || fail "$appearance: body colour $got, expected $expected"
  echo "  $appearance: $shot ($got)"
  local wid
  wid=$(xdotool search --onlyvisible --name '^Orvane Lumara$' | head -1)
  [ -n "$wid" ] || fail "$appearance: no window titled Orvane Lumara"
  xdotool windowfocus --sync "$wid"
  sleep 0.3
  xdotool key --clearmodifiers ctrl+q
  local rc=0 i
  for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$appearance: ctrl-q did not quit"
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || fail "$appearance: ended with status $rc after ctrl-q"
  grep -q '"width": 1440' "$folder/window.json" || fail "$appearance: window.json was not written"
}

echo "- dark and light under Xvfb"
shoot dark 1B1B1E
shoot light FBFBFC
