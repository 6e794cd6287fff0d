#!/usr/bin/env bash
# The settings window from the outside under Xvfb (screenshots in test-artifacts/): ctrl-,
# opens it; on the AI Connect page the session switch writes the secret file (0600, 64 hex
# digits) and turning it off removes it; "Dark" turns both windows dark; ctrl-w closes the
# settings window and leaves the main window open. With a picture open, Deutsch in the
# language menu re-texts the Layers panel's controls at once.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script settings DBUS_SESSION_BUS_ADDRESS
# until CMD...: waits up to 10 s for the command to succeed.
until_ok() {
  local i
  for i in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/packages.d/ui.txt)"

start_xvfb 1600x1000

data=$work/data folder=$work/data/com.orvane.corvel run=$work/run
mkdir -p "$folder" "$run"
chmod 700 "$run"
printf '{"appearance": "light", "language": "en", "welcomed": true}' >"$folder/preferences.json"
HOME=$(mktemp -d "$work/home-XXXXXX") XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$run QT_QPA_PLATFORM=xcb \
  SCRIVEL_LOG=Debug "$bin" >"$work/err" 2>&1 &
pid=$!
pids+=("$pid")
wait_for "$folder/logs/app.log" "[DEBUG shell::run] main window open" 60
sleep 1
main=$(xdotool search --onlyvisible --name '^Orvane Lumara$' | head -1)
[ -n "$main" ] || fail "no main window"
xdotool windowfocus --sync "$main"
sleep 0.3

pixel() { convert "$1" -type TrueColor -format "%[hex:p{$2,$3}]" info:; }
# click X Y: a click at the settings window's own coordinates.
click() { xdotool mousemove --window "$settings" "$1" "$2" click 1; sleep 0.6; }
# The navigation's entries, 34 px apart: General, Appearance, Canvas, Performance, AI Connect.
entry() { click 100 $(( 66 + 34 * $1 )); }

echo "- ctrl-, opens the settings window"
xdotool key --clearmodifiers ctrl+comma
until_ok xdotool search --onlyvisible --name '^Settings$' >/dev/null || fail "ctrl-, opened no window"
settings=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
sleep 1
import -window root "$artifacts/settings-general.png"
echo "  $artifacts/settings-general.png"

# dark_in FILE X0 Y0 W H: how many pixels of the region are darker than mid-grey.
dark_in() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 50% -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
ox=$(xdotool getwindowgeometry "$settings" | sed -n 's/.*Position: \([0-9]*\),.*/\1/p')
oy=$(xdotool getwindowgeometry "$settings" | sed -n 's/.*Position: [0-9]*,\([0-9]*\).*/\1/p')

echo "- the AI Connect switch writes and removes the session secret"
entry 4
secret=$folder/ai/secret
[ ! -e "$secret" ] || fail "a secret file exists before AI Connect is on"
shot=$artifacts/settings-ai-off.png
import -window root "$shot"
[ "$(dark_in "$shot" $((ox + 300)) $((oy + 270)) 120 18)" = 0 ] || fail "the status does not read Off"
click 694 219
until_ok test -s "$secret" || fail "turning AI Connect on wrote no secret file"
mode=$(stat -c %a "$secret")
[ "$mode" = 600 ] || fail "the secret file has mode $mode"
grep -qxE '[0-9a-f]{64}' "$secret" || fail "the secret is not 64 hexadecimal digits"
sleep 0.5
shot=$artifacts/settings-ai-on.png
import -window root "$shot"
# "Waiting for an assistant" is longer than "Off": it reaches into the region "Off" leaves empty.
[ "$(dark_in "$shot" $((ox + 300)) $((oy + 270)) 120 18)" -gt 0 ] || fail "the status did not change"
echo "  $shot"
click 694 219
until_ok test ! -e "$secret" || fail "turning AI Connect off left the secret file"

echo "- Dark turns both windows dark"
entry 1
# lightness X Y FILE: the grey level (0 to 100) of one screen pixel.
lightness() { convert "$3" -crop "1x1+$1+$2" +repage -colorspace Gray -format '%[fx:int(100*mean+0.5)]' info:; }
shot=$artifacts/settings-light.png
import -window root "$shot"
[ "$(lightness $((ox + 480)) $((oy + 400)) "$shot")" -gt 80 ] || fail "the settings body is not light at first"
[ "$(lightness 150 900 "$shot")" -gt 80 ] || fail "the main window is not light at first"
click 677 132
sleep 0.5
shot=$artifacts/settings-dark.png
import -window root "$shot"
body=$(pixel "$shot" $((ox + 480)) $((oy + 400)))
mainbody=$(pixel "$shot" 150 900)
[ "$(lightness $((ox + 480)) $((oy + 400)) "$shot")" -lt 20 ] || fail "the settings body stayed light ($body)"
[ "$(lightness 150 900 "$shot")" -lt 20 ] || fail "the main window stayed light ($mainbody)"
until_ok grep -q '"appearance": "dark"' "$folder/preferences.json" || fail "Dark was not stored"
echo "  $shot (settings $body, main $mainbody)"

echo "- ctrl-w closes the settings window only"
xdotool key --clearmodifiers ctrl+w
until_ok bash -c '! xdotool search --onlyvisible --name "^Settings$" >/dev/null' || fail "ctrl-w left the settings window open"
xdotool search --onlyvisible --name '^Orvane Lumara$' >/dev/null || fail "ctrl-w closed the main window too"
kill -0 "$pid" || fail "the program ended"
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key --clearmodifiers ctrl+q
ended_cleanly "$pid" ctrl-q

echo "- Deutsch re-texts the Layers panel at once"
convert -size 400x300 gradient:red-blue "$work/picture.png"
data=$work/data-picture folder=$work/data-picture/com.orvane.corvel
mkdir -p "$folder"
printf '{"appearance": "light", "language": "en", "welcomed": true}' >"$folder/preferences.json"
HOME=$(mktemp -d "$work/home-XXXXXX") XDG_DATA_HOME=$data XDG_RUNTIME_DIR=$run QT_QPA_PLATFORM=xcb \
  SCRIVEL_LOG=Debug "$bin" "$work/picture.png" >"$work/err-picture" 2>&1 &
pid=$!
pids+=("$pid")
wait_for "$folder/logs/app.log" "[DEBUG shell::run] main window open" 60
sleep 2
main=$(xdotool search --onlyvisible --name 'Orvane Lumara' | head -1)
xdotool windowfocus --sync "$main"
sleep 0.3
# ocr_panel FILE: the words tesseract reads in the right-hand panel's upper part.
ocr_panel() {
  convert "$1" -crop 300x340+1220+180 +repage -resize 200% "$work/panel.png"
  tesseract "$work/panel.png" - -l eng 2>/dev/null | tr '\n' ' '
}
shot=$artifacts/settings-language-en.png
import -window root "$shot"
words=$(ocr_panel "$shot")
[[ $words == *"Mix mode"* ]] || fail "the Layers panel does not read Mix mode at first: $words"
xdotool key --clearmodifiers ctrl+comma
until_ok xdotool search --onlyvisible --name '^Settings$' >/dev/null || fail "ctrl-, opened no window"
settings=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
sleep 1
# The language's menu button on the General page, then its third entry (after "Same as system"
# and English).
click 700 135
xdotool key --clearmodifiers Down Down Down Return
sleep 1
until_ok grep -q '"language": "de"' "$folder/preferences.json" || fail "Deutsch was not stored"
xdotool key --clearmodifiers ctrl+w
sleep 1
shot=$artifacts/settings-language-de.png
import -window root "$shot"
words=$(ocr_panel "$shot")
[[ $words == *Mischmodus* ]] || fail "the Layers panel stayed English after Deutsch: $words"
[[ $words == *"keine Maske"* ]] || fail "the no-mask note stayed English after Deutsch: $words"
echo "  $shot"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "ok"
