#!/usr/bin/env bash
# The real executable in its bridge role when its assistant goes away: it ends within two
# seconds of its input closing, or of its output losing its reader, even with tool calls
# waiting for an editor that never listens; and whatever bytes it is sent, every line it
# writes is one JSON message in valid UTF-8.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
begin_script mcp-exit
tmp=$work
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The editor that the bridge starts for a call finds no display and ends at once, so nobody
# ever listens and every call waits out the bridge's connect time.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

now() { date +%s.%N; }
# gone_within PID SECONDS: true once the process has ended, false when SECONDS pass first.
gone_within() {
  local until
  until=$(echo "$(now) + $2" | bc)
  while kill -0 "$1" 2>/dev/null; do
    [ "$(echo "$(now) < $until" | bc)" = 1 ] || return 1
    sleep 0.05
  done
}
# Calls that all wait: the first for the editor it started, the rest behind it.
requests() {
  printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}}' \
    '{"jsonrpc":"2.0","method":"notifications/initialized"}'
  for id in $(seq 2 "$1"); do
    printf '{"jsonrpc":"2.0","id":%s,"method":"tools/call","params":{"name":"app_status"}}\n' "$id"
  done
}

echo "- input closes while calls wait"
for calls in 3 64; do
  mkfifo "$tmp/in"
  "$bin" --mcp <"$tmp/in" >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  pids+=("$pid")
  exec 3>"$tmp/in"
  requests $((calls + 1)) >&3
  sleep 1
  start=$(now)
  exec 3>&-
  gone_within "$pid" 2 || fail "the bridge with $calls waiting calls was still there 2 s after its input closed"
  rc=0
  wait "$pid" || rc=$?
  echo "  $calls calls: ended after $(echo "$(now) - $start" | bc | cut -c1-4) s, status $rc"
  [ "$rc" = 0 ] || fail "status $rc after a completed initialisation"
  [ ! -s "$tmp/err" ] || fail "standard error: $(head -c 300 "$tmp/err")"
  [ "$(wc -l <"$tmp/out")" = 1 ] || fail "calls were answered after the input closed: $(head -c 300 "$tmp/out")"
  rm -f "$tmp/in"
done

echo "- output loses its reader while calls wait"
mkfifo "$tmp/in" "$tmp/outpipe"
"$bin" --mcp <"$tmp/in" >"$tmp/outpipe" 2>"$tmp/err" &
pid=$!
pids+=("$pid")
head -n 1 <"$tmp/outpipe" >"$tmp/first" &
reader=$!
exec 3>"$tmp/in"
requests 4 >&3
wait "$reader"
grep -q '"id":1' "$tmp/first" || fail "no initialize answer before the reader went"
start=$(now)
# Standard input stays open: only the broken output can end the bridge.
gone_within "$pid" 2 || fail "the bridge was still there 2 s after its output lost its reader"
echo "  ended after $(echo "$(now) - $start" | bc | cut -c1-4) s"
exec 3>&-
wait "$pid" || true
[ ! -s "$tmp/err" ] || fail "standard error: $(head -c 300 "$tmp/err")"
rm -f "$tmp/in" "$tmp/outpipe"

echo "- hostile input"
# Invalid UTF-8 of several kinds, zero bytes, escapes of lone surrogates, and lines over the
# 16 MiB limit: one answer for each line, the last line a ping that must still be answered.
expected=$(python3 - "$tmp/hostile" <<'EOF'
import sys
init = (b'{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",'
        b'"capabilities":{},"clientInfo":{"name":"t","version":"1"}}}\n'
        b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')
lines = [
    b'\xe9',
    b'\xff\xfe{}',
    b'{"jsonrpc":"2.0","id":2,"method":"\xc0\xaf"}',
    b'{"jsonrpc":"2.0","id":3,"method":"\xed\xa0\x80"}',
    b'{"jsonrpc":"2.0","id":4,"method":"\\ud800"}',
    b'{"jsonrpc":"2.0","id":5,\x00"method":"ping"}',
    b'\x00\x00\x00',
    b'{"jsonrpc":"2.0","id":"\xf4\x90\x80\x80","method":"ping"}',
    b'\xe2\x82',
    b'{"jsonrpc":"2.0","id":6,"method":"\xe6\x97\xa5"}',
    b'a' * (16 * 1024 * 1024 + 1),
    b'\xe9' * (17 * 1024 * 1024),
    b'{"jsonrpc":"2.0","id":7,"method":"ping","params":{"pad":"' + b'\xff' * (16 * 1024 * 1024 - 100) + b'"}}',
    b'{"jsonrpc":"2.0","id":"last","method":"ping"}',
]
with open(sys.argv[1], 'wb') as f:
    f.write(init + b'\n'.join(lines) + b'\n')
print(len(lines) + 1)  # and the answer to initialize
EOF
)
rc=0
timeout 60 "$bin" --mcp <"$tmp/hostile" >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" = 0 ] || fail "status $rc after hostile input"
[ ! -s "$tmp/err" ] || fail "standard error: $(head -c 300 "$tmp/err")"
iconv -f UTF-8 -t UTF-8 "$tmp/out" >/dev/null || fail "the output is not valid UTF-8"
python3 - "$tmp/out" "$expected" <<'EOF' || fail "the output is not one JSON-RPC message per line"
import json, sys
data = open(sys.argv[1], 'rb').read()
assert data.endswith(b'\n'), 'the last line is unfinished'
lines = data[:-1].split(b'\n')
assert len(lines) == int(sys.argv[2]), f'{len(lines)} lines for {sys.argv[2]} messages'
for raw in lines:
    m = json.loads(raw.decode('utf-8', errors='strict'))
    assert m.get('jsonrpc') == '2.0', raw[:200]
assert json.loads(lines[-1])['id'] == 'last'
EOF
echo "mcp exit: ends with its input or its output, answers in UTF-8 JSON"
