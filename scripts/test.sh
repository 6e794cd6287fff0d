#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
# Every tracked C++ file stays in the root .clang-format's shape.
git ls-files -z '*.cpp' '*.h' '*.inc' | xargs -0 clang-format --dry-run --Werror
build=${LUMARA_TEST_BUILD:-build-test}
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARA_SANITIZE=ON -DLUMARA_BUILD_BENCH=ON -DLUMARA_WERROR=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# A test whose oracle (ag-psd, the MCP SDK, ONNX Runtime, ImageMagick, ...) is missing fails here
# instead of skipping (tests/support/oracle.h).
export LUMARA_REQUIRE_ORACLES=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
mkdir -p test-artifacts
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
# Integration scripts run the real program; each is a plain bash script that exits non-zero on failure.
failed=0
for t in tests/integration/*.sh; do
  [ -e "$t" ] || continue
  # lib.sh is what the scripts share, not a script of its own.
  [ "$(basename "$t")" = lib.sh ] && continue
  echo "integration: $t"
  if LUMARA_BIN="$root/$build/src/app/lumara" bash "$t"; then echo "  passed"; else echo "  FAILED"; failed=$((failed+1)); fi
done
[ "$failed" = 0 ]
