#!/usr/bin/env bash
# One picture resize in the real program, as a user makes it, for memory_bench.cpp: `lumara FILE`
# under a private Xvfb and openbox, with "memory_gb" GB in its preferences, then Picture size
# (Ctrl+Alt+I), WIDTH typed, the proportions kept, Apply. The program's resident size is sampled
# every 0.1 s from the open on; the peak is the kernel's (VmHWM). Waits until the process has been
# idle for 3 s after the resize, then samples on for SETTLE seconds (the autosave reads every
# tile). Prints "ROAD opened_MiB opened_peak_MiB peak_MiB settled_MiB resize_s", the peak counted
# from the end of the open.
# Usage: memory_road.sh LUMARA GB FILE WIDTH SETTLE
set -u
exe=$1 gb=$2 file=$3 width=$4 settle=$5
for t in Xvfb xdotool openbox; do command -v $t >/dev/null || { echo "SKIP $t is missing"; exit 0; }; done
t=$(mktemp -d)
data="$t/home/.local/share/com.orvane.corvel"
mkdir -p "$data" "$t/run"
chmod 700 "$t/run"
printf '{"memory_gb": %s}\n' "$gb" >"$data/preferences.json"
d=""
for n in $(seq 330 400); do
  [[ -e /tmp/.X$n-lock ]] || { d=$n; break; }
done
Xvfb ":$d" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xp=$!
ob="" lp=""
trap 'kill $lp $ob $xp 2>/dev/null; wait 2>/dev/null; rm -rf "$t"' EXIT
sleep 0.5
export DISPLAY=":$d"
openbox >/dev/null 2>&1 &
ob=$!
HOME=$t/home XDG_DATA_HOME=$t/home/.local/share XDG_CONFIG_HOME=$t/home/.config \
  XDG_RUNTIME_DIR=$t/run SCRIVEL_LOG=debug "$exe" "$file" >"$t/out" 2>&1 &
lp=$!
field() { awk -v f="$1" '$1 == f {print int($2 / 1024)}' /proc/$lp/status 2>/dev/null; }
ticks() { awk '{print $14 + $15}' /proc/$lp/stat 2>/dev/null; }
for _ in $(seq 1 600); do
  grep -q "] opened " "$data/logs/app.log" 2>/dev/null && break
  kill -0 $lp 2>/dev/null || { echo "FAIL the program ended"; exit 1; }
  sleep 0.1
done
grep -q "] opened " "$data/logs/app.log" || { echo "FAIL not opened"; tail -3 "$t/out" "$data/logs/app.log"; exit 1; }
# The first frame and the thumbnails, then quiet.
last=$(ticks) still=0
while ((still < 20)); do
  sleep 0.1
  now=$(ticks)
  if [[ $now == "$last" ]]; then still=$((still + 1)); else still=0; fi
  last=$now
done
opened=$(field VmRSS:) opened_peak=$(field VmHWM:)
# The peak from here on is the resize's.
echo 5 >/proc/$lp/clear_refs
w=$(xdotool search --onlyvisible --name . | head -1)
xdotool windowfocus --sync "$w" 2>/dev/null
xdotool key --clearmodifiers ctrl+alt+i
sleep 1.5
xdotool key End
for _ in $(seq 1 8); do xdotool key BackSpace; done
xdotool type "$width"
sleep 0.3
# Height, proportions, method, Cancel, Apply.
for _ in 1 2 3 4 5; do xdotool key Tab; sleep 0.1; done
start=$(date +%s.%N)
xdotool key Return
# Busy until the resize is done: 3 s without a tick of processor time.
last=$(ticks) still=0 end=$start
while ((still < 30)); do
  sleep 0.1
  now=$(ticks)
  if [[ $now == "$last" ]]; then
    still=$((still + 1))
  else
    still=0
    end=$(date +%s.%N)
  fi
  last=$now
  kill -0 $lp 2>/dev/null || { echo "FAIL the program ended"; exit 1; }
done
sleep "$settle"
grep -q "closed" "$data/logs/app.log" || { echo "FAIL the sheet did not apply"; exit 1; }
echo "ROAD $opened $opened_peak $(field VmHWM:) $(field VmRSS:) $(echo "$end - $start" | bc)"
