#!/usr/bin/env bash
# AI Connect end to end under Xvfb: AI Connect goes on from View ▸ AI Connect by keys, an
# assistant (the official MCP TypeScript SDK through `lumara --mcp`) lists the 13 tools and reads
# the open picture, asks to crop, and the approval view appears over the window (screenshot in
# test-artifacts/ai-connect-approval.png); Escape answers "The user did not allow this.". It
# then asks for Levels, which Allow Once (by keys) applies as a layer, and the user's Undo removes.
# Turning AI Connect off deletes the secret file.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script ai
ai_editor_or_skip "ai connect" 1200x800

# View is the seventh entry of the application menu; AI Connect is the last entry of View,
# and "Turn On for This Session" or "Turn Off AI Connect" the first entry under it.
toggle_ai_connect() {
  read -r mx my mw mh <<<"$(rect_of app-menu)"
  xdotool mousemove --sync $((gx + mx + mw / 2)) $((gy + my + mh / 2)) click 1
  sleep 0.6
  xdotool key --clearmodifiers Down Down Down Down Down Down Down Right Up Right Return
  sleep 0.8
}

echo "- View ▸ AI Connect ▸ Turn On for This Session writes the secret file"
toggle_ai_connect
for _ in $(seq 1 50); do [ -s "$secret" ] && break; sleep 0.1; done
[ -s "$secret" ] || fail "no secret file after turning AI Connect on"
[ "$(wc -c <"$secret")" = 64 ] || fail "the secret is not 64 characters"

echo "- an assistant reads the picture and asks to crop; Escape denies"
MCP_DEPS=$deps LUMARA_BIN=$bin ASKED=$work/asked ASKED_LEVELS=$work/asked-levels \
  APPLIED=$work/applied UNDONE=$work/undone node "$here/ai_client.mjs" >"$work/client.out" 2>&1 &
client=$!
pids+=("$client")
for _ in $(seq 1 300); do [ -f "$work/asked" ] && break; kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/asked" ] || { cat "$work/client.out" >&2; grep -F "shell::ai" "$log" >&2 || true; fail "the assistant never asked"; }
sleep 1.5
import -window root "$artifacts/ai-connect-approval.png"
echo "  screenshot: $artifacts/ai-connect-approval.png"
xdotool key --clearmodifiers Escape

echo "- the assistant asks for Levels; the user allows it by keys, then undoes it"
for _ in $(seq 1 300); do [ -f "$work/asked-levels" ] && break; kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/asked-levels" ] || { cat "$work/client.out" >&2; fail "the assistant never asked for levels"; }
sleep 1.5
# Tab runs Don't Allow, Allow for This Session, Allow Once; Space presses the one with focus.
xdotool key --clearmodifiers Tab Tab Tab space
for _ in $(seq 1 300); do [ -f "$work/applied" ] && break; kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/applied" ] || { cat "$work/client.out" >&2; fail "the levels were never applied"; }
grep -qF "asked for apply_adjustment: Allowed" "$log" || grep -F "shell::ai" "$log" | tail -3 >&2
# Without a window manager nobody hands the keyboard back to the window when the dialog closes;
# Undo is a key of the canvas, which a middle click (a pan of nothing) focuses without painting.
xdotool windowfocus --sync "$win"
xdotool mousemove --sync $((gx + 450)) $((gy + 600)) click 2

sleep 0.3
xdotool key --clearmodifiers ctrl+z
sleep 0.5
touch "$work/undone"
status=0
wait "$client" || status=$?
cat "$work/client.out"
[ "$status" = 0 ] || fail "the assistant's script failed"
grep -qF "[INFO shell::ai] AI Connect: Script Assistant asked for crop: Denied" "$log" ||
  fail "no log line of the denied crop"

echo "- turning AI Connect off deletes the secret file"
xdotool windowactivate --sync "$win" 2>/dev/null || true
toggle_ai_connect
for _ in $(seq 1 50); do [ -e "$secret" ] || break; sleep 0.1; done
[ ! -e "$secret" ] || fail "the secret file stayed after turning AI Connect off"
echo "ai connect: on, read, asked, denied, allowed, undone, off"
