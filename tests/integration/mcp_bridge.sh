#!/usr/bin/env bash
# The real executable in its bridge role: MCP over standard input and output, no editor needed
# for the handshake and the tool list; closing the stream after initialisation exits 0.
set -euo pipefail
bin=${LUMARA_BIN:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

requests='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}}
{"jsonrpc":"2.0","method":"notifications/initialized"}
{"jsonrpc":"2.0","id":2,"method":"tools/list"}'
status=0
printf '%s\n' "$requests" | timeout 30 "$bin" --mcp >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$status" = 0 ] || { echo "bridge exited $status"; cat "$tmp/err"; exit 1; }
[ ! -s "$tmp/err" ] || { echo "bridge wrote to standard error:"; cat "$tmp/err"; exit 1; }
grep -q '"id":1' "$tmp/out" || { echo "no initialize answer"; cat "$tmp/out"; exit 1; }
grep -q '"protocolVersion":"2025-06-18"' "$tmp/out" || { echo "version not negotiated"; cat "$tmp/out"; exit 1; }
tools=$(grep '"id":2' "$tmp/out" | grep -o '"inputSchema"' | wc -l)
[ "$tools" = 13 ] || { echo "expected 13 tools, got $tools"; cat "$tmp/out"; exit 1; }

# Closing the stream before initialize is a failure.
status=0
printf '' | timeout 10 "$bin" --mcp >/dev/null 2>"$tmp/err" || status=$?
[ "$status" = 1 ] || { echo "closing before initialize gave $status"; exit 1; }
echo "mcp bridge: handshake, 13 tools, exit codes"
