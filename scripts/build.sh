#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh DIR [cmake options...]
# LUMARA_BUILD_JOBS sets how many compiles run at once (default: one per core); LUMARA_BUILD_TARGET
# names the one target to build (default: all).
# Configure's chatter is kept out of sight unless it fails; its notices that the build stands on
# placeholders (icons not fetched) are always shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# The compiler cache keys on paths relative to the folder above the checkout, so that a clone
# elsewhere (CI's, a second worktree) reuses what this machine compiled before; a fresh machine
# gets the same settings without a config file of its own.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$root/.." && pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
configure_start=$(date +%s)
if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "build.sh: configure failed in $dir" >&2
  exit 1
fi
grep -i 'placeholder' "$log" >&2 || true
# scripts/test.sh reads this to tell the configure's time from the build's.
echo $(( $(date +%s) - configure_start )) >"$dir/.configure-seconds"
cmake --build "$dir" -j "${LUMARA_BUILD_JOBS:-$(nproc)}" ${LUMARA_BUILD_TARGET:+--target "$LUMARA_BUILD_TARGET"}
