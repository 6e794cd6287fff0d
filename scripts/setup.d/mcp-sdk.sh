#!/usr/bin/env bash
# Fetches the test-only MCP client oracle (the official MCP TypeScript SDK and ajv) into
# .deps/node. Only the interoperability test of the --mcp bridge uses it; it is skipped
# when the folder is missing. Idempotent: a complete install of the pinned versions stays.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
sdk=1.32.2
ajv=8.20.0
dest="$root/.deps/node"
stamp="$dest/.versions"
want="sdk=$sdk ajv=$ajv"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] &&
   [ -d "$dest/node_modules/@modelcontextprotocol/sdk" ] && [ -d "$dest/node_modules/ajv" ]; then
  exit 0
fi
rm -rf "$dest.new"
mkdir -p "$dest.new"
echo '{"name":"lumara-mcp-oracle","private":true}' > "$dest.new/package.json"
# A failed fetch only skips the interoperability test; it must not stop the whole setup.
if ! npm install --prefix "$dest.new" --no-audit --no-fund --ignore-scripts --silent \
  "@modelcontextprotocol/sdk@$sdk" "ajv@$ajv" >/dev/null; then
  rm -rf "$dest.new"
  echo "mcp-sdk: npm install failed; the MCP interoperability test will be skipped" >&2
  exit 0
fi
echo "$want" > "$dest.new/.versions"
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "mcp-sdk: @modelcontextprotocol/sdk $sdk and ajv $ajv in $dest"
