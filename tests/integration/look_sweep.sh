#!/usr/bin/env bash
# Every view in each language and appearance, photographed and checked from the views' own
# layout report (LUMARA_LAYOUT_REPORT: each shown text with the room it needs and the room it
# got): the editor with the brush's options bar, a menu, the keyboard-shortcuts sheet, the Load
# Selection, New and Levels sheets, the colour sheet and its colour picker, the Layers tab with
# the tip of its clip row, the editor after a
# live switch of the appearance, the prompts (save changes, revert, replace, the model download
# and, after a crash, recovery), the start screen, the settings window and its models page. The
# check fails on a text cut short without "…" and its tip, on a text drawn past its parents'
# edge, on a prompt, a tip or a popover not whole inside the window, on a popover less than
# 8 px from the window's edges or over the buttons of its sheet, on a menu entry shown in English
# in another language, unless it is one of the words that language rightly shares with English
# (listed below), and on an editor that after the live switch differs from one started in that
# appearance. Screenshots go to test-artifacts/look_sweep/<language>-<mode>-<size>-<view>.png.
# Which runs:
#   (default, as CI runs it, two to three minutes) each of the seven languages, light and dark
#     and 1280×720 and 1600×1000 spread over them, German in both appearances at 1280×720 (for
#     the check of the live switch) and English at scale 2 on 2560×1440; the recovery prompt in
#     the German light run, as it waits for the autosave.
#   LUMARA_LOOK_SWEEP_FULL=1 (about ten minutes) the seven languages × light and dark × both
#     sizes, scale 2 and a 2560×1440 screen at scale 1 (the recovery prompt in the light
#     1280×720 runs).
#   LUMARA_LOOK_SWEEP_ONLY="fr light 1280x720 [SCALE [RECOVER]]" one run, to look into a failure;
#     several runs separated by ";".
# Runs go side by side on their own X servers, LUMARA_LOOK_SWEEP_JOBS (4) at a time.
# integration: long
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script look DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR
for t in Xvfb xdotool import convert python3; do
  command -v $t >/dev/null || fail "$t is missing (scripts/packages.d/ui.txt)"
done
shots=$artifacts/look_sweep
mkdir -p "$shots"
files=$work/files
mkdir -p "$files"
convert -size 900x600 gradient:'#4a7bd0-#e8c070' -depth 8 "PNG24:$files/photo.png"
tables=$here/l10n_tables.py
# The places of the prompts and popovers, checked after the runs: "<run> <view> x y w h W H".
places=$work/places
: >"$places"

# The newest report's line for an element id (its end), as "x y w h" on the screen (the report's
# own pixels times $SCALE).
box_of() {
  python3 - "$report" "$1" <<'EOF'
import json, sys
best = None
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    if f["id"].split("/")[-1] == sys.argv[2]:
        best = f
if best:
    k = int(__import__("os").environ.get("SCALE", "1"))
    print(best["x"] * k, best["y"] * k, best["w"] * k, best["h"] * k)
EOF
}

# settle: waits until the program has rewritten its report twice (it does every half second
# when its event loop is free), so what was asked of it has been done and painted; at most 15 s.
settle() {
  local before now changes=0 deadline=$(($(date +%s) + 15))
  before=$(stat -c %.9Y "$report" 2>/dev/null || echo none)
  while [ "$changes" -lt 2 ] && [ "$(date +%s)" -lt "$deadline" ]; do
    sleep 0.2
    now=$(stat -c %.9Y "$report" 2>/dev/null || echo none)
    [ "$now" = "$before" ] || { changes=$((changes + 1)); before=$now; }
  done
}

# shoot VIEW: waits for the report to catch up, then keeps the screen and the report.
shoot() {
  sleep 0.3
  settle
  import -window root "$shots/$tag-$1.png"
  cp "$report" "$work/view-$tag-$1.jsonl"
  cp "$report" "$shots/$tag-$1.jsonl"
  echo "  $shots/$tag-$1.png"
}

# placed VIEW WHAT ID: notes the newest "WHAT ID x y w h" line of the log since MARK (a line
# count) for the check after the runs; a view that never showed is noted as missing.
placed() {
  local line
  line=$(tail -n +"$((mark + 1))" "$log" | grep -F "] $2 ${3:+$3 }" | tail -1 || true)
  if [ -n "$line" ]; then
    echo "$tag $1 $(awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}' <<<"$line") $w $h" >>"$places"
  else
    echo "$tag $1 missing" >>"$places"
  fi
}
mark_log() { mark=$(wc -l <"$log"); }

# logged TEXT [SECONDS]: waits until the log since MARK holds TEXT, so a view slow to open or
# close under load is neither photographed too early nor given the next keys; returns false
# after SECONDS (10) without it.
logged() {
  local deadline=$(($(date +%s) + ${2:-10}))
  until tail -n +"$((mark + 1))" "$log" | grep -qF -- "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# shown WHAT ID [SECONDS]: logged, for the line a prompt or popover writes as it shows.
shown() { logged "] $1 $2 " "${3:-10}"; }
# sheet_is PATTERN [SECONDS]: waits until the newest line of the sheets' log since MARK matches
# PATTERN (an extended regular expression); false after SECONDS (10) without it. The places of
# a sheet's controls, logged a little after it opens, say nothing of its state.
sheet_is() {
  local deadline=$(($(date +%s) + ${2:-10}))
  until tail -n +"$((mark + 1))" "$log" | grep -F "editor::sheets] " | grep -vF "] control " |
    tail -1 | grep -qE "$1"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# A sheet with a title open (the command search, which opens before the sheet it runs, has
# none).
sheet_open() { sheet_is '] open [0-9]+ .' || true; }
# close_sheet WHAT: Escape, and the sheet must close; a key lost on a busy machine is pressed
# once more.
close_sheet() {
  mark_log
  xdotool key --clearmodifiers Escape
  sheet_is '] (dismissed|closed)' 6 && return
  xdotool key --clearmodifiers Escape
  sheet_is '] (dismissed|closed)' 6 || fail "$tag: $1 still open after Escape"
}
# window_gone WINDOW: waits until the report shows nothing of the window (a popover's id), at
# most 10 s.
window_gone() {
  local deadline=$(($(date +%s) + 10))
  while grep -qF "\"window\":\"$1\"" "$report" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || return 0
    sleep 0.2
  done
}

# escape_to COUNT WHAT: answers the shown prompt with Escape and waits until no more than COUNT
# windows are shown, so the next keys go to the window and not to a prompt still closing.
escape_to() {
  local deadline=$(($(date +%s) + 10))
  xdotool key --clearmodifiers Escape
  until [ "$(windows)" -le "$1" ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$tag: $2 still open 10 s after Escape"
    sleep 0.2
  done
}

# search TABLE SLOT: runs a command through the command search, typed without accents (the
# search folds them) in the run's language.
search() {
  local query
  query=$(python3 "$tables" query "$1" "$2" "$lang")
  # The search opens as a sheet without a title; keys typed before it is up would be lost, and
  # Return before it has found the command would run another.
  mark_log
  xdotool key --clearmodifiers ctrl+k
  sheet_is '] open [0-9]+ $' || true
  settle
  xdotool type --delay 15 "$query"
  settle
  xdotool key --clearmodifiers Return
}

# click_text TEXT: clicks the newest reported text that reads TEXT; fails when none.
click_text() {
  local box="" deadline=$(($(date +%s) + 8))
  # A menu just opened may not be in the report yet: it is looked for again until it is.
  while :; do
    box=$(python3 - "$report" "$1" 2>/dev/null <<'EOF3'
import json, sys
best = None
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    if f["text"] == sys.argv[2]:
        best = f
if best:
    k = int(__import__("os").environ.get("SCALE", "1"))
    print(best["x"] * k, best["y"] * k, best["w"] * k, best["h"] * k)
EOF3
) || box=""
    [ -z "$box" ] && [ "$(date +%s)" -lt "$deadline" ] || break
    sleep 0.5
  done
  [ -n "$box" ] || fail "$tag: no \"$1\" on the screen"
  read -r bx by bw bh <<<"$box"
  xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
}

# open_menu INDEX TABLE SLOT: the strip's menu INDEX, or in the one menu of a narrow window the
# entry whose label is the table's SLOT.
open_menu() {
  local box
  box=$(box_of "app-menu$1")
  if [ -n "$box" ]; then
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
    sleep 1.2
    return
  fi
  box=$(grep -F "[DEBUG ui::chrome] layout app-menu " "$log" | tail -1 | awk -v k="$scale" '{print $(NF-3) * k, $(NF-2) * k, $(NF-1) * k, $NF * k}')
  [ -n "$box" ] || fail "no menu button in the title bar"
  read -r bx by bw bh <<<"$box"
  xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
  sleep 1.2
  click_text "$(python3 "$tables" text "$2" "$3" "$lang")"
  sleep 1.2
}
open_file_menu() { open_menu 0 shell_texts.h file; }

# appearance MODE: switches the running program to MODE (light or dark) through View ▸
# Appearance, as a user would while working.
appearance() {
  open_menu 6 shell_texts.h view
  click_text "$(python3 "$tables" text shell_texts.h appearance_menu "$lang")"
  sleep 1.2
  click_text "$(python3 "$tables" text shell_texts.h "$1" "$lang")"
  xdotool mousemove "$((w - 2))" "$((h - 2))"
}

# sweep LANGUAGE MODE WIDTHxHEIGHT [SCALE [RECOVER]]: one run of the program through the views;
# RECOVER 1 kills it once its work is journalled and photographs the next start's question.
sweep() {
  local lang=$1 mode=$2 size=$3 scale=${4:-1} recover=${5:-0}
  # The views report and log their places in the program's own pixels; clicks go in the
  # screen's, SCALE times as many.
  export SCALE=$scale
  tag=$lang-$mode-$size
  [ "$scale" = 1 ] || tag=$tag-x$scale
  echo "- $tag"
  local home=$work/home-$tag
  data=$home/data
  log=$data/com.orvane.corvel/logs/app.log
  report=$work/report-$tag.jsonl
  mkdir -p "$data/com.orvane.corvel" "$home/run"
  chmod 700 "$home/run"
  printf '{"appearance": "%s", "language": "%s", "welcomed": true, "advanced": true}\n' \
    "$mode" "$lang" >"$data/com.orvane.corvel/preferences.json"
  # A file in the way of Save As, which asks before it replaces it.
  cp "$files/photo.png" "$files/taken-$tag.psd"
  start_xvfb "$size"
  local xvfb=${pids[-1]}
  w=${size%x*} h=${size#*x}
  run_lumara() {
    HOME=$home XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb \
      QT_SCALE_FACTOR=$scale LUMARA_LAYOUT_REPORT=$report SCRIVEL_LOG=trace \
      "$bin" "$@" >>"$work/err" 2>&1 &
    pid=$!
    pids+=("$pid")
  }
  run_lumara "$files/photo.png"
  wait_for "$log" "opened $files/photo.png" 60
  focus_window "Orvane Lumara"
  xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  sleep 0.8
  # The brush, and one stroke: the picture has changes to save, revert or recover.
  xdotool key --clearmodifiers b
  sleep 0.3
  # One straight move, each step taken in before the next: a busy program may merge moves or
  # take the release first, and the stroke would differ from another run's.
  xdotool mousemove "$((w * 30 / 100))" "$((h * 45 / 100))" mousedown 1
  settle
  xdotool mousemove "$((w * 45 / 100))" "$((h * 55 / 100))"
  settle
  xdotool mouseup 1
  settle
  xdotool mousemove --sync "$((w - 2))" "$((h - 2))"
  settle
  shoot editor

  # A menu of the strip (Image, the third), or Image in the one menu of a narrow window.
  local box
  box=$(box_of app-menu2)
  if [ -n "$box" ]; then
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
  else
    box=$(grep -F "[DEBUG ui::chrome] layout app-menu " "$log" | tail -1 | awk -v k="$scale" '{print $(NF-3) * k, $(NF-2) * k, $(NF-1) * k, $NF * k}')
    [ -n "$box" ] || fail "no menu button in the title bar"
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
    # The pointer rests on the third entry (Image), which opens its submenu.
    sleep 1.2
    box=$(python3 - "$report" <<'EOF2'
import json, sys
items = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
items = [f for f in items if f["slot"] == "menu-item"]
if len(items) >= 3:
    f = items[2]
    k = int(__import__("os").environ.get("SCALE", "1"))
    print(f["x"] * k, f["y"] * k, f["w"] * k, f["h"] * k)
EOF2
)
    if [ -n "$box" ]; then
      read -r bx by bw bh <<<"$box"
      xdotool mousemove "$((bx + bw / 3))" "$((by + bh / 2))"
      sleep 0.8
    fi
  fi
  shoot menu
  xdotool key --clearmodifiers Escape Escape Escape
  xdotool mousemove "$((w - 2))" "$((h - 2))"

  mark_log
  xdotool key --clearmodifiers ctrl+slash
  sheet_open
  shoot sheet
  close_sheet "the keyboard-shortcuts sheet"

  mark_log
  search menu_texts.h load_selection
  sheet_open
  shoot load
  close_sheet "Load Selection"

  # The New sheet's size cards and the Levels sheet, from their keys.
  mark_log
  xdotool key --clearmodifiers ctrl+n
  sheet_open
  shoot new
  close_sheet "the New sheet"
  mark_log
  xdotool key --clearmodifiers ctrl+l
  sheet_open
  shoot levels
  close_sheet "the Levels sheet"

  # The colour sheet from the main colour chip, then its picker from the keys (Tab reaches the
  # picker's trigger after the main/second switch).
  box=$(grep -F "] control fg-chip " "$log" | tail -1 | awk -v k="$scale" '{print $(NF-3) * k, $(NF-2) * k, $(NF-1) * k, $NF * k}')
  [ -n "$box" ] || fail "$tag: the rail never placed the main colour chip"
  read -r bx by bw bh <<<"$box"
  mark_log
  xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  sheet_open
  shoot colour
  mark_log
  xdotool key --clearmodifiers Tab space
  shown popover colour-any-popover || true
  shoot picker
  placed picker popover colour-any-popover
  # The sheet's own Done, which the picker must leave free (the report's own pixels).
  box=$(SCALE=1 box_of colour-done)
  [ -n "$box" ] && echo "$tag picker-done $box $w $h" >>"$places"
  xdotool key --clearmodifiers Escape
  window_gone colour-any-popover
  close_sheet "the colour sheet"

  # The appearance switched live and back: the editor in the other colours, and every view
  # after it in its own again, where a colour kept from the other appearance shows.
  local other=dark
  [ "$mode" = light ] || other=light
  appearance "$other"
  shoot switched
  appearance "$mode"
  settle
  focus_window "Orvane Lumara"

  # The options bars of other tools (move, marquee, paint selection, spot heal, clone, eraser,
  # text, eyedropper), whose hints are the longest texts of the bar; then the brush again. (After
  # the switched shot: a tool group shows the tool last taken from it.)
  local key
  for key in v m w j s e t i; do
    xdotool key --clearmodifiers "$key"
    shoot "options-$key"
  done
  xdotool key --clearmodifiers b

  # The Layers tab and the tip of its clip row, the longest of the panel's check rows: the row
  # reads whole at the panel's width and its tip stands whole on the screen.
  box=$(box_of clip)
  if [ -z "$box" ]; then
    box=$(box_of inspector-tabs-1)
    [ -n "$box" ] || fail "$tag: neither the Layers tab nor its clip row is shown"
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
    xdotool mousemove "$((w - 2))" "$((h - 2))"
    settle
    box=$(box_of clip)
  fi
  [ -n "$box" ] || fail "$tag: no clip row in the Layers tab"
  read -r bx by bw bh <<<"$box"
  mark_log
  xdotool mousemove "$((bx + 40))" "$((by + bh / 2))"
  logged "] tooltip " 6 || true
  shoot tip-clip
  placed tip-clip tooltip ""
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  sleep 0.5

  # The prompts, each answered with Escape (the picture keeps its change).
  local before
  before=$(windows)
  mark_log
  xdotool key --clearmodifiers ctrl+w
  shown prompt editor-prompt || true
  shoot prompt-close
  placed prompt-close prompt editor-prompt
  escape_to "$before" "the save-changes prompt"
  sleep 0.3

  mark_log
  open_file_menu
  click_text "$(python3 "$tables" text menu_texts.h revert "$lang")"
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  shown prompt editor-prompt || true
  shoot prompt-revert
  placed prompt-revert prompt editor-prompt
  escape_to "$before" "the revert prompt"
  sleep 0.3

  mark_log
  xdotool key --clearmodifiers ctrl+shift+s
  # The bare name: the dialog opens in the picture's folder, and a typed "/" would call up the
  # path completer, which takes the keys that follow.
  answer_file_dialog "$before" "$tag: no dialog after ctrl-shift-s" "taken-$tag.psd"
  shown prompt editor-prompt || true
  shoot prompt-replace
  placed prompt-replace prompt editor-prompt
  xdotool key --clearmodifiers Escape
  sleep 0.5
  # The save dialog is back after the declined replace; Escape closes it too.
  [ "$(windows)" -le "$before" ] || escape_to "$before" "the save dialog"
  sleep 0.3

  mark_log
  search menu_texts.h select_subject
  shown prompt model-download-question 5 || true
  shoot prompt-download
  placed prompt-download prompt model-download-question
  xdotool key --clearmodifiers Escape
  # A declined download still looks for the subject: let it finish and give the keys back to
  # the window.
  sleep 1.5
  focus_window "Orvane Lumara"

  xdotool key --clearmodifiers ctrl+shift+h
  shoot start

  xdotool key --clearmodifiers ctrl+comma
  shoot settings
  box=$(box_of settings-Models)
  if [ -n "$box" ]; then
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
    xdotool mousemove "$((w - 2))" "$((h - 2))"
    shoot models
  fi

  if [ "$recover" = 1 ]; then
    # The autosave journals the stroke once the picture has been quiet a while.
    local recovery=$data/com.orvane.corvel/recovery deadline=$(($(date +%s) + 60))
    until find "$recovery" -name '[0-9]*.json' 2>/dev/null | grep -q .; do
      [ "$(date +%s)" -lt "$deadline" ] || fail "$tag: no journal entry after 60 s"
      sleep 0.5
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    mark_log
    run_lumara
    deadline=$(($(date +%s) + 60))
    until tail -n +"$((mark + 1))" "$log" | grep -qF "main window open"; do
      [ "$(date +%s)" -lt "$deadline" ] || fail "$tag: no window after the restart"
      sleep 0.3
    done
    # The question shows first; the window under it is found by its title.
    sleep 1
    focus_window "Orvane Lumara"
    xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
    xdotool mousemove "$((w - 2))" "$((h - 2))"
    sleep 1.5
    shown prompt editor-prompt || true
    shoot prompt-recovery
    placed prompt-recovery prompt editor-prompt
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # This run's X server goes too: the next may want another size.
  kill -KILL "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}

# Runs go side by side, each on its own X server with its own home, LUMARA_LOOK_SWEEP_JOBS at a
# time; a run's lines are shown whole once it ends, and the sweep fails when one run did.
sweep_jobs=${LUMARA_LOOK_SWEEP_JOBS:-4}
runs=()
cleanup() {
  local r
  # A run stops its own program and X server on its way out.
  for r in "${runs[@]}"; do kill -TERM "$r" 2>/dev/null || true; done
  for r in "${runs[@]}"; do wait "$r" 2>/dev/null || true; done
  stop_all
  rm -rf "$work"
}
queued=0
touch "$work/started"
queue() {
  while [ "$(jobs -rp | wc -l)" -ge "$sweep_jobs" ]; do wait -n || true; done
  queued=$((queued + 1))
  local out=$work/run-$queued
  (
    pids=()
    trap stop_all EXIT
    start=$(date +%s)
    sweep "$@"
    echo "  (${*}: $(($(date +%s) - start)) s)"
    touch "$out.ok"
  ) >"$out.txt" 2>&1 &
  runs+=("$!")
}
if [ -n "${LUMARA_LOOK_SWEEP_ONLY:-}" ]; then
  # Chosen runs, each as "LANGUAGE MODE SIZE [SCALE [RECOVER]]", separated by ";" ("fr light
  # 1280x720; fr dark 1280x720").
  IFS=';' read -r -a chosen <<<"$LUMARA_LOOK_SWEEP_ONLY"
  for one in "${chosen[@]}"; do
    read -r -a only <<<"$one"
    [ "${#only[@]}" -gt 0 ] && queue "${only[@]}"
  done
elif [ "${LUMARA_LOOK_SWEEP_FULL:-0}" = 1 ]; then
  for lang in en de fr es hu sk ro; do
    for mode in light dark; do
      for size in 1280x720 1600x1000; do
        queue "$lang" "$mode" "$size" 1 "$([ "$mode-$size" = light-1280x720 ] && echo 1 || echo 0)"
      done
    done
  done
  queue en light 2560x1440 2
  queue de dark 2560x1440 2
  queue de light 2560x1440
else
  # Each language, the two appearances and sizes spread over them, English at scale 2, and
  # German in both appearances at one size, for the check of the live switch.
  queue de light 1280x720 1 1
  queue de dark 1280x720
  queue fr dark 1280x720
  queue es light 1600x1000
  queue hu dark 1600x1000
  queue sk light 1600x1000
  queue ro light 1280x720
  queue en light 2560x1440 2
fi
wait
runs=()
broken=0
for i in $(seq 1 "$queued"); do
  cat "$work/run-$i.txt"
  [ -e "$work/run-$i.ok" ] || broken=$((broken + 1))
done

# A live switch must paint the editor as a start in that appearance does: each run's "switched"
# shot is compared with the editor shot of this sweep's run in the other appearance, same
# language and size, where there is one; a colour kept from the old appearance differs.
echo "- the editor after a live switch of the appearance looks as after a start in it"
stale=0 pairs=0
for f in "$shots"/*-switched.png; do
  [ -e "$f" ] && [ "$f" -nt "$work/started" ] || continue
  t=$(basename "$f" -switched.png)
  read -r l m rest <<<"${t//-/ }"
  o=dark
  [ "$m" = light ] || o=light
  g=$shots/$l-$o-${rest// /-}-editor.png
  [ -e "$g" ] && [ "$g" -nt "$work/started" ] || continue
  pairs=$((pairs + 1))
  # The document's status may read "Kept safe" in one run and "Edited" in the other, as the
  # autosave came sooner or later: its box is painted over in both.
  k=1
  [[ "$t" =~ -x([0-9]+)$ ]] && k=${BASH_REMATCH[1]}
  read -r sx sy sw sh < <(python3 - "$shots/$t-switched.jsonl" <<'EOF4'
import json, sys
box = "0 0 0 0"
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    if f["id"].split("/")[-1] == "doc-status":
        box = "%d %d %d %d" % (f["x"], f["y"], f["w"], f["h"])
print(box)
EOF4
)
  cover=(-fill magenta -draw "rectangle $((sx * k)),$((sy * k)) $(((sx + sw) * k)),$(((sy + sh) * k))")
  convert "$f" "${cover[@]}" "$work/switched.png"
  convert "$g" "${cover[@]}" "$work/started.png"
  n=$(compare -metric AE -fuzz 2% "$work/switched.png" "$work/started.png" \
    "$shots/$t-switched-diff.png" 2>&1 >/dev/null || true)
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -gt 50 ]; then
    echo "  $t: switched to $o, differs from a start in $o in ${n} pixels ($shots/$t-switched-diff.png)"
    stale=$((stale + 1))
  else
    rm -f "$shots/$t-switched-diff.png"
  fi
done
echo "  $pairs pairs compared"

echo "- every text fits or is cut on purpose; menus speak their language; prompts and popovers stand inside"
checked=0
python3 - "$work" "$here" <<'EOF' || checked=$?
import glob, json, os, re, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import l10n_tables

# The menu labels each language rightly writes as English does: names, formats and units, and
# the words the languages share. Any other English word in a menu is a label left untranslated.
names = {"AI Connect", "RGB", "CMYK", "Lab", "HSL", "PNG", "JPEG", "PSD", "TIFF", "WebP", "OK"}
same_in = {
    "de": names | {"Filter", "Navigator", "Normal", "Name", "Plugins", "Comic", "Vignette",
                   "Radius", "Gamma", "Cyan", "Magenta", "System", "Support"},
    "fr": names | {"Image", "Normal", "Services", "Zoom", "Vignette", "Grain", "Distance",
                   "Angle", "Saturation", "Vibrance", "Cyans", "Magentas", "Gamma", "Cyan",
                   "Magenta", "Miniature (tilt-shift)"},
    "es": names | {"Normal", "Zoom", "General", "Magentas", "Gamma", "Magenta"},
    "hu": names | {"Gamma"},
    "sk": names | {"Filter"},
    "ro": names | {"Normal", "Navigator", "Zoom", "General", "Contrast", "Gamma", "Cyan",
                   "Magenta"},
}
tables = l10n_tables.all_tables()
english = {cells[0] for cells in tables.values() if any(c.isalpha() for c in cells[0])}

problems = []
for path in sorted(glob.glob(os.path.join(work, "view-*.jsonl"))):
    name = os.path.basename(path)[len("view-"):-len(".jsonl")]
    lang = name.split("-")[0]
    for line in open(path, encoding="utf-8"):
        f = json.loads(line)
        if f["cut"]:
            problems.append("%s: %s %s%s \"%s\" needs %.0f, has %.0f" % (
                name, f["window"], f["id"], (" " + f["slot"]) if f["slot"] else "",
                f["text"], f["needed"], f["given"]))
        if (f["slot"] == "menu-item" and lang != "en" and f["text"] in english
                and f["text"] not in same_in.get(lang, set())):
            problems.append("%s: menu entry \"%s\" is the English label" % (name, f["text"]))

# The menus' own table, whole: a label that reads as the English one is listed above or missed.
L = l10n_tables.LANGUAGES
for (table, slot), cells in tables.items():
    if table != "menu_texts.h":
        continue
    for i in range(1, len(L)):
        if cells[i] == cells[0] and cells[0] not in same_in[L[i]] and any(
                c.isalpha() for c in cells[0]):
            problems.append("menu table: %s (%s) \"%s\" is the English label" % (
                slot, L[i], cells[0]))

# Prompts, tips and popovers whole inside the window ("run view x y w h W H", the window at 0,0;
# the boxes are in the program's own pixels, the window in the screen's); a popover keeps 8 px
# from each edge and leaves the buttons of the sheet it opened from free.
places = [line.split() for line in open(os.path.join(work, "places"), encoding="utf-8")]
popovers = {("picker"): "picker-done"}
def box(parts):
    return tuple(map(int, parts[2:6]))
for parts in places:
    run, view = parts[0], parts[1]
    if view in popovers.values() or parts[2] == "missing":
        continue
    if view in popovers:
        x, y, w, h, W, H = map(int, parts[2:8])
        m = re.search(r"-x(\d+)$", run)
        scale = int(m.group(1)) if m else 1
        W, H = W // scale, H // scale
        if x < 8 or y < 8 or x + w > W - 8 or y + h > H - 8:
            problems.append("%s: %s at %d,%d %dx%d keeps less than 8 px from the %dx%d window's edges" % (
                run, view, x, y, w, h, W, H))
        for other in places:
            if other[0] == run and other[1] == popovers[view] and other[2] != "missing":
                bx, by, bw, bh = box(other)
                if x < bx + bw and bx < x + w and y < by + bh and by < y + h:
                    problems.append("%s: %s at %d,%d %dx%d covers the sheet's buttons at %d,%d %dx%d" % (
                        run, view, x, y, w, h, bx, by, bw, bh))
for parts in places:
    run, view = parts[0], parts[1]
    if view in popovers.values():
        continue
    if parts[2] == "missing":
        if view == "prompt-download":
            print("  note: %s: no download question (the model is not for this computer)" % run)
        else:
            problems.append("%s: %s never showed" % (run, view))
        continue
    x, y, w, h, W, H = map(int, parts[2:8])
    m = re.search(r"-x(\d+)$", run)
    scale = int(m.group(1)) if m else 1
    W, H = W // scale, H // scale
    if x < 0 or y < 0 or x + w > W or y + h > H:
        problems.append("%s: %s at %d,%d %dx%d is not whole inside the %dx%d window" % (
            run, view, x, y, w, h, W, H))

seen = set()
for c in problems:
    if c not in seen:
        seen.add(c)
        print("  " + c)
sys.exit(1 if seen else 0)
EOF
[ "$broken" = 0 ] || fail "$broken of $queued runs broke off (above)"
[ "$stale" = 0 ] || fail "$stale runs keep colours of the old appearance after a live switch (above)"
[ "$checked" = 0 ] || fail "the views report texts cut short or misplaced (above)"
echo "  no text cut, no menu in English, every prompt and popover inside its window"
