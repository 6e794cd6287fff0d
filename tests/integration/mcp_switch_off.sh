#!/usr/bin/env bash
# Switching AI Connect off while the user is being asked, end to end under Xvfb: the settings
# window's AI Connect switch turns it on; one assistant (the official MCP TypeScript SDK through
# `lumara --mcp`) asks to crop, and the approval view opens over the main window
# (test-artifacts/mcp-switch-off-asked.png); a second assistant's Levels waits behind it. The
# same switch then turns AI Connect off: the approval view closes
# (test-artifacts/mcp-switch-off-closed.png), the crop is answered "The user did not allow
# this.", the Levels that AI Connect was turned off, nothing changed in the picture, and the
# secret file is gone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script mcp-switch-off
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/packages.d/ui.txt)"
# until_ok CMD...: waits up to 10 s for the command to succeed.
until_ok() {
  local i
  for i in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

ai_editor_or_skip "mcp switch off" 1600x1000 '{"appearance": "light", "language": "en", "welcomed": true}'

echo "- the settings window's switch turns AI Connect on"
xdotool key --clearmodifiers ctrl+comma
until_ok xdotool search --onlyvisible --name '^Settings$' >/dev/null || fail "ctrl-, opened no window"
settings=$(xdotool search --onlyvisible --name '^Settings$' | head -1)
sleep 1
# click X Y: a click at the settings window's own coordinates. The navigation's fifth entry is
# AI Connect, its session switch at the page's top right (outside the approval view's place).
click() { xdotool mousemove --window "$settings" "$1" "$2" click 1; sleep 0.6; }
click 100 $((66 + 34 * 4))
sleep 0.5
click 694 219
until_ok test -s "$secret" || { sleep 1; click 694 219; until_ok test -s "$secret"; } ||
  fail "turning AI Connect on wrote no secret file"

echo "- one assistant asks to crop, a second asks for Levels behind it"
MCP_DEPS=$deps LUMARA_BIN=$bin ASKED=$work/asked node "$here/ai_switch_off_client.mjs" \
  >"$work/client.out" 2>&1 &
client=$!
pids+=("$client")
for _ in $(seq 1 300); do [ -f "$work/asked" ] && break; kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
[ -f "$work/asked" ] || { cat "$work/client.out" >&2; fail "the assistants never asked"; }
sleep 0.5
# red_in FILE: the strongly red pixels under the middle of the main window, where the approval
# view's "Allow Once" stands and nothing else is red.
red_in() {
  convert "$1" -crop 480x200+560+500 +repage -fuzz 15% -fill black +opaque "srgb(215,10,15)" \
    -fill white -opaque "srgb(215,10,15)" -colorspace Gray -format "%[fx:int(mean*w*h+0.5)]" info:
}
shot=$artifacts/mcp-switch-off-asked.png
import -window root "$shot"
echo "  screenshot: $shot"
[ "$(red_in "$shot")" -gt 500 ] || fail "no approval view over the main window"

echo "- the same switch turns AI Connect off while the user is asked"
click 694 219
status=0
wait "$client" || status=$?
cat "$work/client.out"
[ "$status" = 0 ] || fail "the assistants heard the wrong answers"
until_ok test ! -e "$secret" || fail "turning AI Connect off left the secret file"
sleep 0.5
shot=$artifacts/mcp-switch-off-closed.png
import -window root "$shot"
echo "  screenshot: $shot"
[ "$(red_in "$shot")" = 0 ] || fail "the approval view stayed open"
grep -qF "[INFO shell::ai] AI Connect: First Assistant asked for crop: Denied" "$log" ||
  fail "no log line of the denied crop"
! grep -qE "ran (crop|apply_adjustment)" "$log" || fail "a change ran"
echo "mcp switch off: asked, switched off, denied and turned off"
