#!/usr/bin/env bash
# Fetches the npm package ag-psd (MIT), a test-only oracle: the PSD reader tests write layered
# files with it and compare our layer tree with its own dump. Installed into .deps/node-psd;
# nothing is installed globally. Idempotent: a complete install of the pinned version stays.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=30.1.0
dest="$root/.deps/node-psd"
stamp="$dest/.version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -d "$dest/node_modules/ag-psd" ]; then
  exit 0
fi
mkdir -p "$dest"
npm install --silent --no-audit --no-fund --prefix "$dest" "ag-psd@$version" >/dev/null
echo "$version" > "$stamp"
echo "ag-psd: $version in $dest"
