#!/usr/bin/env bash
# What the scripts of this folder share: the start of a script, its cleanup, failing with the
# program's log, waiting for a log line, a private Xvfb, the program's window and where the
# trace places its elements. A script
# sources it after `set -euo pipefail`:
#   here=$(cd "$(dirname "$0")" && pwd)
#   . "$here/lib.sh"
#   begin_script tools
# Run on its own (scripts/test.sh runs every script here) it only defines functions. A script
# that needs more at its cleanup or its failure defines its own `cleanup` or `fail` after
# sourcing this file.

# begin_script NAME [VAR…]: $bin (the program under test), $root (the checkout), $artifacts
# (the screenshots' folder), $work (a new folder /tmp/lumara-NAME-…), the sanitizer's
# suppressions, this folder on PYTHONPATH, one OpenMP thread for the tools, none of the caller's display, log level or the VARs named, and $pids, whose
# processes are killed when the script ends, which also removes $work.
begin_script() {
  bin=${LUMARA_BIN:?LUMARA_BIN must name the built lumara}
  root=$(cd "$here/../.." && pwd)
  artifacts=${LUMARA_ARTIFACTS:-$root/test-artifacts}
  mkdir -p "$artifacts"
  work=$(mktemp -d "/tmp/lumara-$1-XXXXXX")
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # The probes' shared readers (ppm.py).
  export PYTHONPATH="$here${PYTHONPATH:+:$PYTHONPATH}"
  # One thread each for tesseract and ImageMagick: their OpenMP threads spin while they wait
  # for work, which cost some 2.5 times the processor time for no less wall time on a machine
  # whose cores are all busy. The program itself uses no OpenMP.
  export OMP_THREAD_LIMIT=1
  shift
  unset SCRIVEL_LOG DISPLAY WAYLAND_DISPLAY "$@"
  pids=()
  trap cleanup EXIT
}

# cores: the processors this script may use. nproc alone obeys the OpenMP limit set above and
# would say 1.
cores() { env -u OMP_THREAD_LIMIT nproc; }

# program_home: the program's private places under $work, made: $work/home, $data (its data
# folder, with the program's own folder in it), $log (the log it writes there) and $files (the
# pictures a script opens and saves).
program_home() {
  data=$work/data
  log=$data/com.orvane.corvel/logs/app.log
  files=$work/files
  mkdir -p "$work/home" "$files" "$data/com.orvane.corvel"
}

# Kills every process in $pids that is still this shell's child and waits for it; the list is
# empty afterwards. The pid of a process that ended by itself may since have gone to another
# process (with pids up to 32768 and a build beside the scripts starting thousands of them), and
# a kill by that stale pid would end another script's X server or program.
stop_all() {
  local p
  for p in "${pids[@]}"; do
    if [ "$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ')" = "$BASHPID" ]; then
      kill -KILL "$p" 2>/dev/null || true
    fi
    wait "$p" 2>/dev/null || true
  done
  pids=()
}

cleanup() {
  stop_all
  rm -rf "$work"
}

# fail MESSAGE…: says why, with the end of the program's log when $log names one, and ends the
# script.
fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && tail -n 20 "$log" >&2; exit 1; }

# wait_for FILE TEXT SECONDS: waits until FILE holds the line part TEXT, or fails.
wait_for() {
  local deadline=$(( $(date +%s) + $3 ))
  until [ -f "$1" ] && grep -qF -- "$2" "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$2\" in $1 after $3 s"
    sleep 0.1
  done
}

# screen_settled [SECONDS]: returns once the screen stayed the same for 0.25 s, so what the
# inputs before asked for is drawn; fails after SECONDS (10). A poll in place of a fixed pause,
# which is too long on a quiet machine and too short on a busy one (screen.py).
screen_settled() {
  python3 -S "$here/screen.py" settle "${1:-10}" || fail "the screen was still changing after ${1:-10} s"
}
# until_shown SECONDS CHECK ARG…: CHECK (a function that looks at a fresh screenshot and returns
# non-zero with its reason in $why) until it passes, each look after a moment of quiet on the
# screen (at most 3 s of waiting for it), so that a costly reading is not spent on a screen still
# being drawn; fails with the last reason after SECONDS.
until_shown() {
  local deadline=$(( $(date +%s) + $1 ))
  shift
  while :; do
    python3 -S "$here/screen.py" settle 3 2>/dev/null || true
    "$@" && return
    [ "$(date +%s)" -lt "$deadline" ] || fail "$why"
  done
}

# xdotool: the real one, but `mousemove --sync X Y …` to where the pointer stands already goes
# without --sync, which waits for the pointer to leave its place and there waited 15 s in vain.
xdotool() {
  if [ "${1:-}" = mousemove ] && [ "${2:-}" = --sync ] && [ $# -ge 4 ] &&
    [ "$(command xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$3 y:$4" ]; then
    set -- mousemove "${@:3}"
  fi
  command xdotool "$@"
}

# start_xvfb WIDTHxHEIGHT: a private X server on a free display, which becomes $DISPLAY; it
# ends with the script. Each call has a file of its own for the display's number, so runs side
# by side never read each other's.
start_xvfb() {
  local number
  number=$(mktemp "$work/display-XXXXXX")
  exec 3>"$number"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  exec 3>&-
  local i
  for i in $(seq 1 100); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || fail "Xvfb gave no display number"
  DISPLAY=:$(head -1 "$number")
  export DISPLAY
}

# start_openbox [ARG…]: openbox on $DISPLAY, its pid $wm_pid (it ends with the script), once it
# manages the screen: the root window names its check window, which carries its name. Fails
# after 10 s.
start_openbox() {
  openbox "$@" >/dev/null 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  local deadline=$(( $(date +%s) + 10 )) check
  until check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') &&
    xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q Openbox; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "openbox did not take the screen within 10 s"
    sleep 0.1
  done
}

# start_xvfb_as MODE WIDTHxHEIGHT: start_xvfb, and when MODE is "openbox" that window manager
# on the new display; it ends with the script too.
start_xvfb_as() {
  start_xvfb "$2"
  if [ "$1" = openbox ]; then start_openbox; fi
}

# find_window [TITLE]: the first visible window whose title matches TITLE (any window without
# one) becomes $win, or the script fails.
find_window() {
  local title=${1:-.}
  win=$(xdotool search --onlyvisible --name "$title" | head -1)
  if [ "$title" = . ]; then
    [ -n "$win" ] || fail "no window"
  else
    [ -n "$win" ] || fail "no window titled $title"
  fi
}

# focus_window [TITLE]: find_window, and the window gets the keyboard.
focus_window() {
  find_window "$@"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}

# windows: how many windows are shown; a file dialog adds one.
windows() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }

# answer_file_dialog BEFORE WHAT PATH: after `BEFORE=$(windows)` and what opens a file dialog,
# waits for the dialog (failing with WHAT after 15 s) to be drawn, types PATH over its name and
# accepts it.
answer_file_dialog() {
  local deadline=$(( $(date +%s) + 15 ))
  until [ "$(windows)" -gt "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$2"
    sleep 0.1
  done
  screen_settled
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$3"
  sleep 0.3
  xdotool key --clearmodifiers Return
}

# quick_export PATH: ctrl-alt-shift-w, PATH typed into the export dialog, and the wait for the
# program's word that it wrote the picture there.
quick_export() {
  local before
  before=$(windows)
  xdotool key --clearmodifiers ctrl+alt+shift+w
  answer_file_dialog "$before" "no export dialog for $1" "$1"
  wait_for "$log" "[INFO corvel_app::editor] exported $1" 30
}

# rect_of ID: the place "x y w h" (window coordinates) the title bar's trace last gave the
# element ID in $log; empty when it gave none.
rect_of() { grep -F "[DEBUG ui::chrome] layout $1 " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}'; }

# window_origin: the corner of the window $win on the screen, in $gx $gy.
window_origin() {
  read -r gx gy < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=|^Y=/{print $2}' | paste -sd' ')
}

# centre_of ID: the screen point "x y" at the centre of the control ID by the last trace line
# in $log that places it (a line of a hidden control places nothing), over the window $win,
# whose corner it leaves in $gx $gy. Fails when no line places it.
centre_of() {
  local line
  line=$(grep -F "] control $1 " "$log" | grep -v hidden | tail -1 || true)
  [ -n "$line" ] || fail "no trace line places \"$1\""
  window_origin
  awk -v gx="$gx" -v gy="$gy" '{ printf "%d %d\n", gx + $(NF-3) + $(NF-1) / 2, gy + $(NF-2) + $NF / 2 }' <<<"$line"
}

# The screen is read with `import -window root` (or `-window "$win"`): the X server's own
# GetImage of the root, which holds what the screen shows. Not with `xwd -root`: its road for
# screens of several visuals reads a Qt program's second top-level (a sheet,
# Qt's file dialog, with or without a window manager or a compositing manager) as a black box,
# though GetImage of the root gives the drawn window there.
# black_in SHOT X Y W H: how many pixels of SHOT inside W x H at X,Y are black (every channel at
# most $limit).
black_in() {
  count_pixels "$1" "${4}x${5}+${2}+${3}" "r <= $limit and g <= $limit and b <= $limit"
}

# count_pixels SHOT CROP TEST: how many pixels of SHOT within CROP (WxH+X+Y, or - for all of it)
# meet TEST, a Python expression in r, g, b (0-255); centre_pixels SHOT CROP TEST: their mean
# place "x y" within CROP, or nothing when none does (pixels.py).
count_pixels() { python3 "$here/pixels.py" count "$@"; }
centre_pixels() { python3 "$here/pixels.py" centre "$@"; }

# floating_tip_and_menus TIP_SHOT MENU_SHOT MENU_HEIGHT: the floating cards' scripts' walk over
# a tool's tooltip and the Edit menu with its submenu, each photographed and failing on any
# black pixel around it, by centre_of, rect_of and black_in (with the script's $limit).
floating_tip_and_menus() {
  local n x y mx my mw mh
  echo "- a tool's tooltip"
  wait_for "$log" "] control rail-move " 20
  read -r x y < <(centre_of rail-move)
  xdotool mousemove --sync "$x" "$y"
  sleep 0.3
  xdotool mousemove --sync $((x + 1)) "$y"
  sleep 2
  import -window root "$1"
  n=$(black_in "$1" 0 0 1280 700)
  echo "  black pixels around the tip: $n"
  [ "$n" -eq 0 ] || fail "the tooltip stands in a black frame ($n black pixels)"

  echo "- the Edit menu"
  wait_for "$log" "] layout app-menu " 20
  read -r mx my mw mh <<<"$(rect_of app-menu)"
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  sleep 0.6
  xdotool key --clearmodifiers Down Right
  sleep 0.8
  import -window root "$2"
  n=$(black_in "$2" 80 0 1200 "$3")
  echo "  black pixels around the menus: $n"
  [ "$n" -eq 0 ] || fail "a menu stands in a black frame ($n black pixels)"
  xdotool key --clearmodifiers Escape Escape Escape
}

# photo_jpeg OUT WxH GRADIENT: a photo-like JPEG of that size: the two colours of GRADIENT
# ramped from top to bottom, a red square, a dark disc and a light bar (hard edges), and
# Gaussian noise over all of it. At 4536x3024 the shapes stand where canvas_refill.sh has them.
photo_jpeg() {
  local w=${2%x*} h=${2#*x}
  local sx="* $w / 4536" sy="* $h / 3024"
  convert -size "$2" gradient:"$3" \
    -fill 'rgb(200,40,40)' -draw "rectangle $((700 $sx)),$((500 $sy)) $((1900 $sx)),$((1700 $sy))" \
    -fill 'rgb(25,25,25)' -draw "circle $((3200 $sx)),$((2000 $sy)) $((3200 $sx)),$((2600 $sy))" \
    -fill 'rgb(240,240,235)' -draw "rectangle $((300 $sx)),$((2300 $sy)) $((4200 $sx)),$((2420 $sy))" \
    -attenuate 0.8 +noise Gaussian -strip -quality 92 "$1"
}

# bands_differ A B: how many pixels of the pictures A and B differ by more than 2 %.
bands_differ() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# The canvas's input-to-screen record (LUMARA_INPUT_LATENCY=$record): a line per answered event,
# "TYPE FIRST_MS SETTLED_MS" (QEvent types: 2 press, 3 release, 5 move, 6 key press), to the
# first paint that showed a change it caused and to the last paint that changed the screen for
# it, written once the screen settled (the next input changed something, or half a second went
# by without a change); beside it "$record.unchanged" gets a line "TYPE" per event that changed
# nothing on screen (a key typed into a field, a click on the tab shown), which has no figures.
# record_lines: how many lines the record holds; unchanged_lines: how many the other file holds.
record_lines() { [ -f "$record" ] && wc -l <"$record" || echo 0; }
unchanged_lines() { [ -f "$record.unchanged" ] && wc -l <"$record.unchanged" || echo 0; }
# record_unchanged START WHAT: prints how many events after line START of "$record.unchanged"
# changed nothing on screen.
record_unchanged() {
  echo "  $2: $(($(unchanged_lines) - $1)) events that changed nothing on screen (no figures)"
}
# record_figure START WHAT [last]: prints "  WHAT: first change F ms, settled S ms" for the first
# event answered after line START (with `last`, the last one, for an input that keys typed
# before it wait on), after waiting up to 15 s for it; fails when none was answered. The line
# stays in $record_line.
record_figure() {
  local deadline=$(( $(date +%s) + 15 )) line
  until [ "$(record_lines)" -gt "$1" ]; do [ "$(date +%s)" -lt "$deadline" ] || break; sleep 0.1; done
  sleep 0.5
  if [ "${3:-}" = last ]; then
    line=$(tail -n +$(($1 + 1)) "$record" | tail -1)
  else
    line=$(tail -n +$(($1 + 1)) "$record" | head -1)
  fi
  [ -n "$line" ] || fail "$2 was not answered on screen"
  record_line=$line
  awk -v what="$2" '{ printf "  %s: first change %.1f ms, settled %.1f ms\n", what, $2, $3 }' <<<"$line"
}
# first_paint_whole WHAT: fails unless the paint that first showed the change of $record_line
# was the settled one (no later paint changed the screen for it).
first_paint_whole() {
  awk '{ exit !($2 == $3) }' <<<"$record_line" ||
    fail "$1: the first paint that showed it was not whole ($record_line)"
}

# srgb_icc: the path of the sRGB profile cameras embed, the system's or the fuzz corpus's copy.
srgb_icc() {
  if [ -f /usr/share/color/icc/sRGB.icc ]; then echo /usr/share/color/icc/sRGB.icc
  else echo "$root/fuzz/corpus/icc_profile/srgb"; fi
}

# photo_jpeg_pair WxH GRADIENT: $files/plain.jpg made by photo_jpeg, and $files/tagged.jpg, its
# very bytes carrying the sRGB profile.
photo_jpeg_pair() {
  photo_jpeg "$files/plain.jpg" "$1" "$2"
  embed_icc_profile "$files/plain.jpg" "$(srgb_icc)" "$files/tagged.jpg"
}

# embed_icc_profile JPEG ICC OUT: OUT is JPEG carrying the profile ICC as an APP2 segment after
# the start marker, so its compressed pixels stay the very bytes of JPEG (a re-encoding would
# change them).
embed_icc_profile() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
jpeg = open(sys.argv[1], "rb").read()
icc = open(sys.argv[2], "rb").read()
body = b"ICC_PROFILE\0" + bytes([1, 1]) + icc
segment = b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
open(sys.argv[3], "wb").write(jpeg[:2] + segment + jpeg[2:])
PY
  identify -verbose "$3" | grep -qi "icc" || fail "$3 carries no profile"
}

# ended_cleanly PID WHAT: waits up to 10 s for the program PID to end after WHAT (a quit), and
# fails unless it did, with status 0.
ended_cleanly() {
  local i rc=0
  for i in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && fail "the program still runs 10 s after $2"
  wait "$1" || rc=$?
  [ "$rc" = 0 ] || fail "ended with status $rc after $2"
}

# start_lumara OUT [ARG…]: the program on $DISPLAY with the home $work/home, the data folder
# $data and the debug log (or the level $log_level names), its output added to OUT; its pid is
# $lumara_pid, the program's own, and ends with the script.
start_lumara() {
  local out=$1
  shift
  HOME=$work/home XDG_DATA_HOME=$data QT_QPA_PLATFORM=xcb SCRIVEL_LOG=${log_level:-debug} "$bin" "$@" \
    >>"$out" 2>&1 &
  lumara_pid=$!
  pids+=("$lumara_pid")
}

# open_on_screen ERR OPENED [ARG…]: the opening of an on-screen check. The program starts as
# start_lumara ERR ARG… starts it, keeping the canvas's input-to-screen record in $record when
# that is set. Once the log holds OPENED (within 120 s) and the window is laid out, the window
# $win has the keys, the pointer is parked in the screen's corner, and the window's corner is in
# $gx $gy.
open_on_screen() {
  local err=$1 opened=$2
  shift 2
  if [ -n "${record:-}" ]; then
    LUMARA_INPUT_LATENCY=$record start_lumara "$err" "$@"
  else
    start_lumara "$err" "$@"
  fi
  wait_for "$log" "$opened" 120
  wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 20
  focus_window "Orvane Lumara"
  xdotool mousemove --sync 0 0
  window_origin
}

# ai_editor_or_skip WHAT SIZE [PREFERENCES]: for the AI Connect scripts. Ends the script as
# skipped ("WHAT: skipped") without the MCP SDK's node packages ($deps); otherwise a private Xvfb
# of SIZE and the program opening a 64×48 fixture, with a home, data folder and runtime folder of
# its own (AI Connect's pipe lives in the last), the preferences PREFERENCES when given, and its
# output in $work/editor.err, which `fail` then shows too. Sets $log, $secret (AI Connect's
# secret file), $folder (the program's data folder) and $gx $gy (the window's place on the
# screen), once the window is open, laid out and has the keys.
ai_editor_or_skip() {
  deps=$root/.deps/node
  if [ ! -d "$deps/node_modules/@modelcontextprotocol/sdk" ] || ! command -v node >/dev/null; then
    echo "$1: skipped (no MCP SDK in .deps/node)"
    exit 0
  fi
  fail() { echo "FAIL: $*" >&2; [ -f "${log:-}" ] && tail -n 20 "$log" >&2; tail -n 30 "$work/editor.err" >&2 2>/dev/null; exit 1; }
  start_xvfb "$2"
  export HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
  folder=$XDG_DATA_HOME/com.orvane.corvel
  mkdir -p "$HOME" "$folder" "$XDG_RUNTIME_DIR" "$work/files"
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ -n "${3:-}" ]; then printf "%s" "$3" >"$folder/preferences.json"; fi
  log=$folder/logs/app.log
  secret=$folder/ai/secret
  convert -size 64x48 xc:'#3366cc' "$work/files/fixture.png"
  QT_QPA_PLATFORM=xcb SCRIVEL_LOG=debug "$bin" "$work/files/fixture.png" >"$work/editor.err" 2>&1 &
  pids+=("$!")
  wait_for "$log" "[DEBUG shell::run] main window open" 60
  wait_for "$log" "[DEBUG ui::chrome] layout app-menu " 10
  focus_window "Orvane Lumara"
  sleep 1
  window_origin
}
