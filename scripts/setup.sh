#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12. Idempotent.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

sudo_cmd=""
[ "$(id -u)" = 0 ] || sudo_cmd="sudo"

mapfile -t wanted < <(cat scripts/packages.d/*.txt | sed 's/#.*//' | awk 'NF{print $1}' | sort -u)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Project-local extras (ONNX Runtime, test-only npm packages, icons) are fetched by the
# scripts in scripts/setup.d, each idempotent and writing only below .deps/.
mkdir -p .deps
# A failed fetch (the registry unreachable) does not stop the build: the tests that need the
# extra skip with a message saying so.
for s in scripts/setup.d/*.sh; do
  [ -e "$s" ] || continue
  bash "$s" || echo "setup: $s failed; the tests that need it will skip" >&2
done
