#!/usr/bin/env bash
# The approval of an assistant's export under Xvfb: with AI Connect on (View ▸ AI Connect by
# keys), an assistant asks to export a JPEG without a quality (quality null); the approval view
# shows the quality the file would be made with, "Quality 85", never "null" (read by OCR from
# test-artifacts/ai-export-approval.png, pointer parked); Escape denies and nothing is written.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script aiexport
ai_editor_or_skip "ai export approval" 1200x800

echo "- View ▸ AI Connect ▸ Turn On for This Session"
read -r mx my mw mh <<<"$(rect_of app-menu)"
xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
sleep 0.6
xdotool key --clearmodifiers Down Down Down Down Down Down Down Right Up Right Return
for _ in $(seq 1 50); do [ -s "$secret" ] && break; sleep 0.1; done
[ -s "$secret" ] || fail "no secret file after turning AI Connect on"

echo "- an assistant asks for a JPEG without a quality"
MCP_DEPS=$deps LUMARA_BIN=$bin ASKED=$work/asked node "$here/ai_export_client.mjs" >"$work/client.out" 2>&1 &
client=$!
pids+=("$client")
for _ in $(seq 1 300); do [ -f "$work/asked" ] && break; kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/asked" ] || { cat "$work/client.out" >&2; fail "the assistant never asked"; }
# The pointer parked in a corner away from the view, then the screenshot.
xdotool mousemove --sync 0 0
sleep 1.5
shot=$artifacts/ai-export-approval.png
import -window root "$shot"
echo "  screenshot: $shot"
# The view stands at the middle of the 1200 x 800 window; read its rows line by line.
convert "$shot" -crop 600x300+300+250 -colorspace Gray -resize 200% "$work/ocr.png"
words=$(tesseract "$work/ocr.png" - --psm 6 2>/dev/null)
echo "  read: $(tr '\n' '|' <<<"$words")"
grep -q "^Quality 85$" <<<"$words" || fail "the approval does not show \"Quality 85\""
! grep -qi "null" <<<"$words" || fail "the approval shows \"null\""

echo "- Escape denies; nothing is exported"
xdotool key --clearmodifiers Escape
status=0
wait "$client" || status=$?
cat "$work/client.out"
[ "$status" = 0 ] || fail "the assistant's script failed"
[ -z "$(find "$work/files" "$HOME" -name '*.jpg' 2>/dev/null)" ] || fail "a file was exported"
echo "ai export approval: Quality 85 shown, denied"
