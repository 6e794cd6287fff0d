#!/usr/bin/env bash
# Every view in each language and appearance, photographed and checked from the views' own
# layout report (LUMARA_LAYOUT_REPORT: each shown text with the room it needs and the room it
# got): the editor with the brush's options bar, a menu, the keyboard-shortcuts sheet, the start
# screen, the settings window and its models page. The check fails on a text cut short without "…" and its tip,
# on a text drawn past its parents' edge, and on a menu entry left in English in another
# language. Screenshots go to test-artifacts/look_sweep/<language>-<mode>-<size>-<view>.png.
# By default a quick set of runs (German light at 1280×720, English dark at 1600×1000);
# LUMARA_LOOK_SWEEP_FULL=1 sweeps the seven languages × light and dark × both sizes, and scale 2.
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

# The newest report's line for an element id (its end), as "x y w h" on the screen.
box_of() {
  python3 - "$report" "$1" <<'EOF'
import json, sys
best = None
for line in open(sys.argv[1], encoding="utf-8"):
    f = json.loads(line)
    if f["id"].split("/")[-1] == sys.argv[2]:
        best = f
if best:
    print(best["x"], best["y"], best["w"], best["h"])
EOF
}

# shoot VIEW: waits for the report to catch up, then keeps the screen and the report.
shoot() {
  sleep 1.3
  import -window root "$shots/$tag-$1.png"
  cp "$report" "$work/view-$tag-$1.jsonl"
  cp "$report" "$shots/$tag-$1.jsonl"
  echo "  $shots/$tag-$1.png"
}

# sweep LANGUAGE MODE WIDTHxHEIGHT [SCALE]: one run of the program through the views.
sweep() {
  local lang=$1 mode=$2 size=$3 scale=${4:-1}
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
  start_xvfb "$size"
  local w=${size%x*} h=${size#*x}
  HOME=$home XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb \
    QT_SCALE_FACTOR=$scale LUMARA_LAYOUT_REPORT=$report SCRIVEL_LOG=debug \
    "$bin" "$files/photo.png" >>"$work/err" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_for "$log" "opened $files/photo.png" 60
  focus_window "Orvane Lumara"
  xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  sleep 0.8
  xdotool key --clearmodifiers b
  shoot editor

  # A menu of the strip (Image, the third), or Image in the one menu of a narrow window.
  local box
  box=$(box_of app-menu2)
  if [ -n "$box" ]; then
    read -r bx by bw bh <<<"$box"
    xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))" click 1
  else
    box=$(grep -F "[DEBUG ui::chrome] layout app-menu " "$log" | tail -1 | awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}')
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
    print(f["x"], f["y"], f["w"], f["h"])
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

  xdotool key --clearmodifiers ctrl+slash
  shoot sheet
  xdotool key --clearmodifiers Escape
  sleep 0.3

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
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # This run's X server goes too: the next may want another size.
  kill -KILL "${pids[-2]}" 2>/dev/null || true
}

if [ "${LUMARA_LOOK_SWEEP_FULL:-0}" = 1 ]; then
  for lang in en de fr es hu sk ro; do
    for mode in light dark; do
      for size in 1280x720 1600x1000; do sweep "$lang" "$mode" "$size"; done
    done
  done
  sweep en light 2560x1440 2
  sweep de dark 2560x1440 2
else
  sweep de light 1280x720
  sweep en dark 1600x1000
fi

echo "- every text fits or is cut on purpose; menus speak their language"
python3 - "$work" <<'EOF' || fail "the views report texts cut short (above)"
import glob, json, os, sys
work = sys.argv[1]
cut, english, menus = [], {}, {}
for path in sorted(glob.glob(os.path.join(work, "view-*.jsonl"))):
    name = os.path.basename(path)[len("view-"):-len(".jsonl")]
    lang, view = name.split("-")[0], name.split("-")[-1]
    for line in open(path, encoding="utf-8"):
        f = json.loads(line)
        if f["cut"]:
            cut.append("%s: %s %s%s \"%s\" needs %.0f, has %.0f" % (
                name, f["window"], f["id"], (" " + f["slot"]) if f["slot"] else "",
                f["text"], f["needed"], f["given"]))
        if f["slot"] == "menu-item" and view == "menu":
            menus.setdefault(lang, set()).add(f["text"])
# Entries that read the same in every language (names and formats), and the words a language
# shares with English.
same_everywhere = {"PNG", "JPEG", "PSD", "TIFF", "WebP", "RGB", "CMYK", "Lab", "HSL", "OK"}
same_in = {"de": {"Filter", "Normal", "Name", "Plugins"}, "fr": {"Image", "Filtres", "Normal"},
           "es": {"Normal"}, "ro": {"Normal"}, "hu": set(), "sk": {"Filter"}}
untranslated = []
for lang, texts in menus.items():
    if lang == "en" or "en" not in menus:
        continue
    for t in sorted(texts & menus["en"]):
        if t in same_everywhere or t in same_in.get(lang, set()):
            continue
        if any(c.isalpha() for c in t):
            untranslated.append("%s menu: \"%s\" is the English label" % (lang, t))
seen = set()
for c in cut + untranslated:
    if c not in seen:
        seen.add(c)
        print("  " + c)
sys.exit(1 if seen else 0)
EOF
echo "  no text cut, no menu in English"
