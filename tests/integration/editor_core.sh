#!/usr/bin/env bash
# The editor as the document host of the real program under Xvfb: a second launch hands its
# paths to the editor, which opens each in a tab; ctrl-w closes the unchanged tabs and, with no
# document left, ends the program with status 0 (screenshot in test-artifacts/editor-core.png).
set -euo pipefail
bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/lumara-editor-XXXXXX)
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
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

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1200x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
data=$work/data
log=$data/com.orvane.corvel/logs/app.log
mkdir -p "$work/home" "$work/files"
convert -size 8x8 xc:red "$work/files/a.png"
convert -size 8x8 xc:blue "$work/files/b.png"

HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug "$bin" >"$work/editor.err" 2>&1 &
editor=$!
pids+=("$editor")
wait_for "$log" "[DEBUG shell::run] main window open" 60

echo "- a second launch hands its two paths to the editor"
HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=offscreen "$bin" "$work/files/a.png" "$work/files/b.png" ||
  fail "the handing launch ended with $?"
wait_for "$log" "[INFO corvel_app::editor] open $work/files/b.png" 10
grep -qF "[INFO corvel_app::editor] open $work/files/a.png" "$log" || fail "a.png did not reach the editor"
wait_for "$log" "[INFO corvel_app::editor] opened $work/files/a.png" 20
wait_for "$log" "[INFO corvel_app::editor] opened $work/files/b.png" 20

sleep 1
import -window root "$artifacts/editor-core.png"
echo "  screenshot: $artifacts/editor-core.png"

echo "- ctrl-w closes the two unchanged documents, then ends the program with status 0"
win=$(xdotool search --onlyvisible --name "Orvane Lumara" | head -1)
[ -n "$win" ] || fail "no window titled Orvane Lumara"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.5
for _ in 1 2 3; do xdotool key --clearmodifiers ctrl+w; sleep 0.5; done
rc=0
for _ in $(seq 1 100); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$editor" 2>/dev/null; then fail "the editor is still running 10 s after ctrl-w"; fi
wait "$editor" || rc=$?
[ "$rc" = 0 ] || fail "the editor ended with status $rc"
echo "  ended with 0"
