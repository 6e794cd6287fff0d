#!/usr/bin/env bash
# The Properties panel of a shape as a user meets it under Xvfb: a picture is opened, U and a
# drag draw a rectangle, and the Layers tab shows its Shape and Mask sections; no text of the
# inspector is cut short or drawn past its edge (the program's layout report), and the Shape
# section's last kind, "Line", stands inside the panel. Then Ctrl+N and Enter add a new picture,
# and the tab strip shows both tabs. Screenshots: test-artifacts/properties-<look>.png with the
# strip in test-artifacts/properties-<look>-tabs.png. PROPERTIES_LOOKS lists the looks as
# language-appearance-size (default "de-dark-1280x720 en-light-1600x1000").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script properties
looks=${PROPERTIES_LOOKS:-de-dark-1280x720 en-light-1600x1000}

for look in $looks; do
  IFS=- read -r lang mode size <<<"$look"
  echo "- $look"
  stop_all
  rm -rf "$work/home" "$work/data" "$work/files"
  program_home
  report=$work/report-$look.jsonl
  printf '{"appearance": "%s", "language": "%s", "welcomed": true}\n' "$mode" "$lang" \
    >"$data/com.orvane.corvel/preferences.json"
  convert -size 400x300 xc:'#3a7bd5' "$files/blue.png"
  start_xvfb "$size"
  LUMARA_LAYOUT_REPORT=$report open_on_screen "$work/editor.err" "opened $files/blue.png" "$files/blue.png"
  w=${size%x*} h=${size#*x}
  xdotool windowmove "$win" 0 0 windowsize "$win" "$w" "$h"
  sleep 1
  window_origin
  # A rectangle in the middle of the canvas, left of the 304 px panel.
  cx=$(( (w - 304) / 2 )) cy=$(( h / 2 ))
  xdotool mousemove "$cx" "$cy"
  xdotool key --clearmodifiers u
  sleep 0.3
  xdotool mousemove "$((cx - 60))" "$((cy - 40))" mousedown 1
  for i in 1 2 3 4 5 6; do xdotool mousemove "$((cx - 60 + 20 * i))" "$((cy - 40 + 13 * i))"; sleep 0.05; done
  xdotool mouseup 1
  xdotool mousemove "$((w - 2))" "$((h - 2))"
  # The report is rewritten twice a second: wait for one that shows the shape's section.
  deadline=$(( $(date +%s) + 20 ))
  until [ -f "$report" ] && grep -q '"id":"[^"]*shape-kind-layer' "$report"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "$look: no Shape section in the layout report"
    sleep 0.2
  done
  sleep 1
  import -window root "$artifacts/properties-$look.png"
  python3 - "$report" "$w" "$look" <<'EOF' ||
import json, sys
report, width, look = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lines = [json.loads(l) for l in open(report, encoding="utf-8") if l.strip()]
# The inspector stands at the window's right edge, 304 px wide, below the title bar.
panel = [f for f in lines if f["x"] + f["w"] > width - 304 and f["y"] >= 40]
bad = [f for f in panel if f["cut"] or f["x"] + f["w"] > width]
for f in bad:
    print(f"{look}: {f['id']} {f['slot']!r} {f['text']!r} needs {f['needed']} of {f['given']}"
          f" at {f['x']}+{f['w']}", file=sys.stderr)
kinds = [f for f in panel if "shape-kind-layer/segment-4" in f["id"]]
if not kinds:
    print(f"{look}: the Shape section's fifth kind is not in the report", file=sys.stderr)
sys.exit(1 if bad or not kinds else 0)
EOF
    fail "$look: the Properties panel does not fit (screenshot properties-$look.png)"

  # A new picture beside it: the strip shows, the new tab with its not-saved dot.
  xdotool key --clearmodifiers ctrl+n
  sleep 1.5
  xdotool key --clearmodifiers Return
  sleep 2
  import -window root -crop "${w}x90+0+0" +repage "$artifacts/properties-$look-tabs.png"
done
echo "properties panel: ok"
