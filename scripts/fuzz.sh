#!/usr/bin/env bash
# Builds one libFuzzer target with clang under ASan/UBSan and runs it.
# Usage: scripts/fuzz.sh TARGET SECONDS   (targets: fuzz/*.cpp without the extension)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target}; seconds=${2:-60}
build="$root/build-fuzz"
# The flags are said every time: scripts/test.sh builds this folder unoptimised only to see it
# compile, and a fuzzer needs the optimiser for its speed and line tables for its reports.
flags="-O2 -g1 -DNDEBUG"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMARA_FUZZ=ON -DLUMARA_BUILD_UI=OFF -DLUMARA_BUILD_TESTS=OFF -DLUMARA_BUILD_BENCH=OFF \
  -DLUMARA_MODULE_BATCH=0 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" >/dev/null
cmake --build "$build" --target "fuzz_$target" -j "$(nproc)"
corpus="$root/fuzz/corpus/$target"
mkdir -p "$corpus" "$build/new-corpus/$target"
# New finds go to the build folder; merge the interesting ones into the corpus by hand.
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 -timeout=10 \
  "$build/new-corpus/$target" "$corpus"
