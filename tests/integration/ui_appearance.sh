#!/usr/bin/env bash
# The Qt shell from the outside under Xvfb: the window in the dark and the light appearance
# (screenshots in test-artifacts/), and ctrl-q quitting through the shell with status 0.
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-ui-XXXXXX)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
  local deadline=$(( $(date +%s) + $3 ))
  until [ -f "$1" ] && grep -qF -- "$2" "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$2\" in $1 after $3 s"
    sleep 0.1
  done
}
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/packages.d/ui.txt)"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for i in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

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
