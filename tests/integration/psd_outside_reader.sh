#!/usr/bin/env bash
# A PSD saved by the real program, read by another program's reader: `lumara a.png` opens a
# tab, ctrl-shift-p places "Layer 2.png", ctrl-shift-s saves r.psd; psd-tools (the Python PSD
# reader, Debian's python3-psd-tools) lists the layer names exactly as the program shows
# them, with no stray character at their end, and its own composite of the layers equals the
# merged image the program stored within 1/255. Screenshot: test-artifacts/psd-outside-reader.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script psdnames
py=/usr/bin/python3
"$py" -c 'import psd_tools, numpy' 2>/dev/null ||
  fail "psd-tools is missing (scripts/packages.d/picture_io.txt names python3-psd-tools)"

start_xvfb 1200x800
program_home
convert -size 300x200 gradient:red-blue -depth 8 "PNG24:$files/a.png"
convert -size 100x60 xc:"#20c040" -depth 8 "PNG24:$files/Layer 2.png"

focus_main() {
  focus_window "Orvane Lumara"
  sleep 0.5
}
answer_dialog() {
  local before
  before=$(windows)
  xdotool key --clearmodifiers "$1"
  answer_file_dialog "$before" "no dialog after $1" "$2"
}

echo "- lumara a.png opens the picture; ctrl-shift-p places \"Layer 2.png\""
start_lumara "$work/editor.err" "$files/a.png"
wait_for "$log" "[INFO corvel_app::editor] opened $files/a.png" 60
focus_main
answer_dialog ctrl+shift+p "$files/Layer 2.png"
# The save's keys go to the window only once the place's dialog has gone and its layer is in.
wait_for "$log" "[INFO corvel_app::editor] placed Layer 2" 60
sleep 1

echo "- ctrl-shift-s saves r.psd"
focus_main
answer_dialog ctrl+shift+s "$files/r.psd"
wait_for "$log" "[INFO corvel_app::editor] saved $files/r.psd" 30
sleep 1
import -window root "$artifacts/psd-outside-reader.png"
echo "  screenshot: $artifacts/psd-outside-reader.png"

echo "- psd-tools reads the names exactly and composites the layers as the program did"
"$py" - "$files/r.psd" <<'EOF' || fail "psd-tools disagrees with the file the program saved"
import sys
import numpy as np
from psd_tools import PSDImage

psd = PSDImage.open(sys.argv[1])
names = [layer.name for layer in psd.descendants()]
print("  names:", names)
# The opened picture's layer is "Background"; the placed picture's is named after its file.
if names != ["Background", "Layer 2"]:
    sys.exit("unexpected layers %r" % names)
for n in names:
    if n != n.strip("\x00") or "\x00" in n:
        sys.exit("a name carries a zero character: %r" % n)
stored = np.asarray(psd.topil().convert("RGBA"), dtype=np.int32)
ours = np.asarray(psd.composite(force=True).convert("RGBA"), dtype=np.int32)
if stored.shape != ours.shape:
    sys.exit("sizes differ: %r %r" % (stored.shape, ours.shape))
diff = int(np.abs(stored - ours).max())
print("  largest difference of the composites:", diff, "/ 255")
if diff > 1:
    sys.exit("the composites differ by %d / 255" % diff)
EOF
echo "  names and composite match"
