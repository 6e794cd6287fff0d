#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan/UBSan and runs one.
# Usage: scripts/fuzz.sh TARGET SECONDS   (targets: fuzz/*.cpp without the extension)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target}; seconds=${2:-60}
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMARA_FUZZ=ON -DLUMARA_BUILD_UI=OFF -DLUMARA_BUILD_TESTS=OFF -DLUMARA_BUILD_BENCH=OFF
corpus="$root/fuzz/corpus/$target"
mkdir -p "$corpus" "$root/build-fuzz/new-corpus/$target"
"$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 \
  "$root/build-fuzz/new-corpus/$target" "$corpus"
