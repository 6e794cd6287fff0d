#!/usr/bin/env bash
# Installs what is needed, builds a release and starts the editor with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DLUMARA_BUILD_TESTS=OFF -DLUMARA_BUILD_BENCH=OFF
[ -x scripts/install-desktop.sh ] && bash scripts/install-desktop.sh "$root/build-release/src/app/lumara" || true
exec "$root/build-release/src/app/lumara" "$@"
