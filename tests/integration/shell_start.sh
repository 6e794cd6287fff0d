#!/usr/bin/env bash
# The real program from the outside: the two roles, the single-instance hand-off, logging,
# the crash report, and the main window under Xvfb (screenshot in test-artifacts/).
# Every process gets its own temporary HOME; the processes of one scenario share a temporary
# XDG_DATA_HOME so that they find each other's data folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script integration
# Some checks stop the editor; a stopped process must go on before it can end.
cleanup() {
  for p in "${pids[@]}"; do
    kill -CONT "$p" 2>/dev/null || true
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}

now() { date +%s.%N; }
elapsed() { echo "$(now) - $1" | bc; }
new_home() { mktemp -d "$work/home-XXXXXX"; }
# run_editor DATA_HOME OUT [args...]: starts an editor in the background; its pid in $last_pid.
run_editor() {
  local data=$1 out=$2; shift 2
  HOME=$(new_home) XDG_DATA_HOME=$data "$bin" "$@" >"$out" 2>&1 &
  last_pid=$!
  pids+=("$last_pid")
}
# stop PID: an orderly quit request; the exit status must be 0.
stop() {
  kill -TERM "$1"
  local rc=0
  wait "$1" || rc=$?
  [ "$rc" = 0 ] || fail "process $1 ended with status $rc after a quit request"
}

echo "- bridge role"
data=$work/bridge
start=$(now)
rc=0
# Input that ends before the MCP handshake: status 1 at once, and no editor start-up at all.
HOME=$(new_home) XDG_DATA_HOME=$data timeout 4 "$bin" --mcp </dev/null >/dev/null 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "--mcp ended with $rc, expected 1"
[ "$(echo "$(elapsed "$start") < 2" | bc)" = 1 ] || fail "--mcp did not end with its input"
[ ! -e "$data/com.orvane.corvel/instance.lock" ] || fail "--mcp took the single-instance lock"
[ ! -e "$data/com.orvane.corvel/logs" ] || fail "--mcp opened a log"

echo "- hand-off to the running instance"
data=$work/share
folder=$data/com.orvane.corvel
mkdir -p "$work/files/sub"
echo a >"$work/files/a.png"
echo b >"$work/files/sub/b c.psd"
export QT_QPA_PLATFORM=offscreen
SCRIVEL_LOG=Debug run_editor "$data" "$work/holder.err"
holder=$last_pid
wait_for "$folder/logs/app.log" "[DEBUG shell::run] main window open" 60
[ "$(stat -c %a "$folder")" = 700 ] || fail "data folder mode $(stat -c %a "$folder")"
grep -qF "[DEBUG shell::main] single instance: holder" "$work/holder.err" || fail "no debug line on standard error"
start=$(now)
(cd "$work/files" && HOME=$(new_home) XDG_DATA_HOME=$data "$bin" a.png "sub/b c.psd" missing.png) ||
  fail "the handing launch ended with $?"
took=$(elapsed "$start")
echo "  handed over in $took s"
[ "$(echo "$took < 2.5" | bc)" = 1 ] || fail "hand-off took $took s"
wait_for "$folder/logs/app.log" "open $work/files/sub/b c.psd" 5
grep -F "[INFO corvel_app::editor] open" "$folder/logs/app.log" >"$work/opened"
diff <(sed 's/.*\] open //' "$work/opened") <(printf '%s\n' "$work/files/a.png" "$work/files/sub/b c.psd") ||
  fail "the holder did not receive both paths in order"

echo "- frozen holder: the second launch starts without the lock after 3 s"
kill -STOP "$holder"
start=$(now)
SCRIVEL_LOG=Debug run_editor "$data" "$work/second.err" "$work/files/a.png"
second=$last_pid
wait_for "$work/second.err" "single instance: no lock" 30
took=$(elapsed "$start")
[ "$(echo "$took >= 3" | bc)" = 1 ] || fail "started without the lock after only $took s"
if compgen -G "$folder/inbox/*.json" >/dev/null; then fail "the hand-off file is still in the inbox"; fi
wait_for "$work/second.err" "[DEBUG shell::run] main window open" 60
stop "$second"
kill -CONT "$holder"
sleep 1
[ "$(grep -cF "[INFO corvel_app::editor] open" "$work/holder.err")" = 2 ] || fail "the woken holder opened more"
stop "$holder"

echo "- log rotation at start"
data=$work/rotate
mkdir -p "$data/com.orvane.corvel/logs"
head -c 1048577 /dev/zero | tr '\0' 'x' >"$data/com.orvane.corvel/logs/app.log"
SCRIVEL_LOG=info run_editor "$data" "$work/rotate.err"
pid=$last_pid
sleep 0.5
for i in $(seq 1 100); do [ -s "$data/com.orvane.corvel/logs/app.1.log" ] && break; sleep 0.1; done
[ "$(stat -c %s "$data/com.orvane.corvel/logs/app.1.log")" = 1048577 ] || fail "app.log was not moved to app.1.log"
stop "$pid"
[ "$(stat -c %s "$data/com.orvane.corvel/logs/app.log")" -lt 4096 ] || fail "app.log did not start afresh"

echo "- no display: non-zero exit and a crash report"
data=$work/nodisplay
rc=0
(HOME=$(new_home) XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb "$bin" >"$work/nodisplay.err" 2>&1; exit $?) 2>/dev/null || rc=$?
[ "$rc" != 0 ] || fail "the editor ended with 0 without a display"
report=$data/com.orvane.corvel/last-panic.txt
[ -f "$report" ] || fail "no last-panic.txt"
[ "$(wc -l <"$report")" -ge 3 ] || fail "the report has fewer than three lines"
head -1 "$report" | grep -Eq '^1\.2\.1 [0-9]+$' || fail "bad version line: $(head -1 "$report")"
sed -n 2p "$report" | grep -Eq '^([0-9a-f]{2})*$' || fail "bad location line"
grep -qi "display" "$report" || fail "the report does not carry Qt's message"

echo "- the main window under Xvfb"
data=$work/window
# The display is handed only to the commands that need it.
start_xvfb 1600x1000
display=$DISPLAY
unset DISPLAY
DISPLAY=$display QT_QPA_PLATFORM=xcb SCRIVEL_LOG=Debug run_editor "$data" "$work/window.err"
pid=$last_pid
wait_for "$data/com.orvane.corvel/logs/app.log" "[DEBUG shell::run] main window open" 60
sleep 1
tree=$(DISPLAY=$display xwininfo -root -tree)
echo "$tree" | grep -F '"Orvane Lumara": ("lumara"' | grep -q '1440x900' || { echo "$tree" >&2; fail "no 1440x900 window titled Orvane Lumara"; }
DISPLAY=$display import -window root "$artifacts/main-window.png"
colours=$(convert "$artifacts/main-window.png" -format %k info:)
[ "$colours" -gt 1 ] || fail "the screenshot is one flat colour"
echo "  screenshot: $artifacts/main-window.png"
stop "$pid"
grep -q '"width": 1440' "$data/com.orvane.corvel/window.json" || fail "window.json was not written"

echo "- a stored window state is used when it lies on the screen"
# window_geometry TITLE_LINE: "WxH+X+Y" of the window titled with the display name.
window_geometry() {
  DISPLAY=$display xwininfo -root -tree | grep -F '"Orvane Lumara": ("lumara"' | grep -Eo '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1
}
for case in '{"x": 10, "y": 20, "width": 1000, "height": 700, "maximized": false}|1000x700+10+20' \
            '{"x": -5000, "y": 20, "width": 1000, "height": 700, "maximized": false}|1440x900+80+50' \
            '{"x": 10, "y": 20, "width": 599, "height": 700, "maximized": false}|1440x900+80+50'; do
  printf '%s' "${case%|*}" >"$data/com.orvane.corvel/window.json"
  : >"$data/com.orvane.corvel/logs/app.log"
  DISPLAY=$display QT_QPA_PLATFORM=xcb SCRIVEL_LOG=Debug run_editor "$data" "$work/window2.err"
  pid=$last_pid
  wait_for "$data/com.orvane.corvel/logs/app.log" "[DEBUG shell::run] main window open" 60
  sleep 0.5
  got=$(window_geometry)
  stop "$pid"
  [ "$got" = "${case#*|}" ] || fail "stored ${case%|*} opened at $got, expected ${case#*|}"
done
