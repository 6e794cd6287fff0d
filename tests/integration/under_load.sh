#!/usr/bin/env bash
# Interactive work under load, on screen: the real program under Xvfb (1600 x 1000) on a 24 MP
# photo-like JPEG with an embedded sRGB profile, the canvas keeping its record
# (LUMARA_INPUT_LATENCY). ctrl-l opens Levels; five shift-right presses with the machine as it
# is, then five more beside a build from the same session (a busy process on every core at the
# ordinary OS priority), then five without it again. Every press is answered on screen and the
# picture darkens in each round (the screen read back by import); the script prints each
# round's first-change and settled figures from the program's record, the loaded round's median
# over the unloaded ones' (the "degrade in proportion" ratio), the load and the cores.
# Screenshots in test-artifacts/under-load-*.
# Its busy loops take every core, which would stretch the wall-clock checks of scripts beside it.
# integration: alone
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script under-load LUMARA_INPUT_LATENCY
for t in Xvfb xdotool convert import; do command -v $t >/dev/null || fail "$t is missing"; done

start_xvfb 1600x1000
program_home
photo_jpeg_pair 6000x4000 'rgb(40,90,200)-rgb(230,200,60)'

shot() { import -window root "$artifacts/under-load-$1.png"; echo "$artifacts/under-load-$1.png"; }
pixel_sum() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr -d '()' | tr ',' '+' | bc; }

record=$work/latency.txt
open_on_screen "$work/editor.err" "[INFO corvel_app::editor] opened $files/tagged.jpg" "$files/tagged.jpg"
sleep 4
xdotool key --clearmodifiers ctrl+l
wait_for "$log" "[DEBUG editor::sheets] open 3 Levels" 20
sleep 2
px=$((gx + 320)) py=$((gy + 270))

busy=()
load_on() {
  local i
  for i in $(seq "$(cores)"); do
    (while :; do :; done) &
    busy+=("$!")
    pids+=("$!")
  done
  sleep 1
}
load_off() {
  local p
  for p in "${busy[@]}"; do kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  busy=()
}

# round NAME: five shift-right presses, each answered on screen; the picture darker after them.
# Leaves the round's settled figures in $work/settled-NAME.
round() {
  local before after start deadline
  before=$(pixel_sum "$(shot "$1-before")" $px $py)
  start=$(record_lines)
  for i in 1 2 3 4 5; do
    xdotool key --clearmodifiers shift+Right
    sleep 0.6
  done
  deadline=$(( $(date +%s) + 20 ))
  until [ "$(record_lines)" -ge $((start + 5)) ]; do
    [ "$(date +%s)" -lt "$deadline" ] || { shot "$1-unanswered" >/dev/null; fail "$1: not every press was answered on screen"; }
    sleep 0.1
  done
  sleep 1
  after=$(pixel_sum "$(shot "$1")" $px $py)
  [ "$after" -lt "$before" ] || fail "$1: the picture did not darken ($before -> $after)"
  tail -n +$((start + 1)) "$record" | awk '$1 == 6' >"$work/presses-$1"
  awk '{ print $3 }' "$work/presses-$1" >"$work/settled-$1"
  awk -v r="$1" '{ f = f sprintf(" %.0f", $2); s = s sprintf(" %.0f", $3) } END {
    printf "  %s: first change%s ms; settled%s ms\n", r, f, s }' "$work/presses-$1"
}
median() { sort -n "$@" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "- five Levels steps alone, five beside a busy process on each of the $(cores) cores, five alone"
round alone
load_on
round loaded
echo "  load while loaded: $(cut -d' ' -f1-3 /proc/loadavg)"
load_off
round alone-again
alone=$(median "$work/settled-alone" "$work/settled-alone-again")
loaded=$(median "$work/settled-loaded")
echo "  settled median: alone $alone ms, loaded $loaded ms, ratio $(echo "scale=2; $loaded / $alone" | bc)"
echo "  load: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(cores)"
xdotool key --clearmodifiers Escape
echo "PASS"
