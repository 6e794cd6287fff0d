#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Each phase's wall time is said at the end, so a slow run shows where its time went.
timings=()
phase_start=$(date +%s)
end_phase() {
  local now
  now=$(date +%s)
  timings+=("$1 $((now - phase_start)) s")
  phase_start=$now
}
bash scripts/setup.sh
end_phase setup
# Every tracked C++ file stays in the root .clang-format's shape.
git ls-files -z '*.cpp' '*.h' '*.inc' | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run --Werror
end_phase format
build=${LUMARA_TEST_BUILD:-build-test}
# Line tables (-g1) are all the sanitizers' reports need; full debug info made the test build
# some 19 GB, more than a CI machine's disk has to spare.
debug_flags="-O2 -g1 -DNDEBUG"
df -h . | tail -1 | awk '{print "disk before the build: " $4 " free"}'
# Each library's files compile in unity batches of eight here too (cmake/LumaraModule.cmake).
# The benchmarks are out of this build's default target: nothing below runs them, so they compile
# beside the integration scripts (below).
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMARA_SANITIZE=ON -DLUMARA_BUILD_BENCH=ON -DLUMARA_WERROR=ON \
  -DLUMARA_MODULE_BATCH=8 -DLUMARA_BENCH_IN_ALL=OFF \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$debug_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$debug_flags"
end_phase "configure and build"
timings+=("  of which configure $(cat "$build/.configure-seconds" 2>/dev/null || echo ?) s")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# A test whose oracle (ag-psd, the MCP SDK, ONNX Runtime, ImageMagick, ...) is missing fails here
# instead of skipping (tests/support/oracle.h).
export LUMARA_REQUIRE_ORACLES=1
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
mkdir -p test-artifacts
logs=$(mktemp -d)
# Integration scripts run side by side, one for every two cores, two to four of them: a script
# spends most of its time waiting for the screen, and its waits poll for what they wait for, so
# four beside the fuzz build on eight cores took half the time of two. More are untried: their
# limits are wall-clock ones, which more scripts at once stretch on a machine that others load.
jobs=${LUMARA_INTEGRATION_JOBS:-$(( $(nproc) / 2 < 2 ? 2 : $(nproc) / 2 > 4 ? 4 : $(nproc) / 2 ))}
# The fuzz targets build with clang too (scripts/fuzz.sh runs them in the same folder); a compile
# of them and what they link is enough here, as the test build replays their corpora. It starts
# with ctest, at the lowest priority, so it takes only the cores the tests leave idle (their tail
# of a few long cases), then the cores the side-by-side scripts leave; it ends before the scripts
# that need the machine to themselves. Without optimisation or debug info, as nothing runs what it
# compiles: a quarter less compile time and no debug info to write or link (clang's warnings do
# not depend on the optimiser); scripts/fuzz.sh configures its own flags for fuzzers worth running.
# Each library's files compile in unity batches of eight (LUMARA_MODULE_BATCH), which at -O0 takes
# less than half the compile time of file by file.
fuzz_flags="-O0 -g0 -DNDEBUG"
fuzz_log=$logs/fuzz-build.txt
fuzz_start=$(date +%s)
(CC=clang CXX=clang++ LUMARA_BUILD_TARGET=fuzz_targets LUMARA_BUILD_JOBS=$(( $(nproc) - jobs > 1 ? $(nproc) - jobs : 1 )) nice -n 19 \
  bash scripts/build.sh "${LUMARA_FUZZ_BUILD:-build-fuzz}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMARA_FUZZ=ON -DLUMARA_BUILD_UI=OFF -DLUMARA_BUILD_TESTS=OFF -DLUMARA_BUILD_BENCH=OFF \
  -DLUMARA_MODULE_BATCH=8 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$fuzz_flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$fuzz_flags" \
  >"$fuzz_log" 2>&1; s=$?; echo $(( $(date +%s) - fuzz_start )) >"$fuzz_log.seconds"; echo "exit $s" >>"$fuzz_log") &
fuzz_pid=$!
ctest_status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600 || ctest_status=$?
end_phase ctest
# The benchmarks compile beside the scripts, at the lowest priority, in the test build's folder
# (with its flags and -Werror); nothing here runs them. Not beside ctest, which the fuzz build
# shares already and whose cases keep the cores busy, while the scripts, waiting for their
# screens, leave most of them idle.
bench_log=$logs/bench-build.txt
bench_start=$(date +%s)
(nice -n 19 cmake --build "$build" -j $(( $(nproc) - jobs > 1 ? $(nproc) - jobs : 1 )) --target bench_targets \
  >"$bench_log" 2>&1; s=$?; echo $(( $(date +%s) - bench_start )) >"$bench_log.seconds"; echo "exit $s" >>"$bench_log") &
bench_pid=$!
# Integration scripts run the real program; each is a plain bash script that exits non-zero on
# failure. Each has its own X server, home and temporary folder, so several run side by side;
# a script's output is shown whole once it ends, so the lines of two scripts never mix.
run_one() {
  local t=$1 log=$2/$(basename "$1").log start=$(date +%s)
  if LUMARA_BIN="$root/$build/src/app/lumara" bash "$t" >"$log" 2>&1; then
    echo "passed $(( $(date +%s) - start )) s" >>"$log"
  else
    echo "FAILED $(( $(date +%s) - start )) s" >>"$log"
  fi
  # One script's lines at a time, even when two end together.
  {
    flock 9
    echo "integration: $t"
    sed 's/^/  /' "$log"
  } 9>"$2/.lock"
}
export -f run_one
export root build
# A script whose timing checks need the machine to itself says "# integration: alone" and runs
# after the others, by itself. One that runs for minutes says "# integration: long" and starts
# first, so that it does not begin last and run on alone while the other slots stand idle.
scripts=() alone=() rest=()
for t in tests/integration/*.sh; do
  [ -e "$t" ] || continue
  # lib.sh is what the scripts share, not a script of its own.
  [ "$(basename "$t")" = lib.sh ] && continue
  if grep -q '^# integration: alone' "$t"; then alone+=("$t")
  elif grep -q '^# integration: long' "$t"; then scripts+=("$t")
  else rest+=("$t"); fi
done
scripts+=("${rest[@]}")
printf '%s\0' "${scripts[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$logs"
wait "$fuzz_pid" || true
fuzz_status=$(tail -n 1 "$fuzz_log" | sed -n 's/^exit //p')
echo "clang build of the fuzz targets: exit ${fuzz_status:-?} in $(cat "$fuzz_log.seconds" 2>/dev/null || echo ?) s"
[ "$fuzz_status" = 0 ] || cat "$fuzz_log"
timings+=("clang build of the fuzz targets (from ctest's start, beside it and the scripts) $(cat "$fuzz_log.seconds" 2>/dev/null || echo ?) s")
wait "$bench_pid" || true
bench_status=$(tail -n 1 "$bench_log" | sed -n 's/^exit //p')
echo "build of the benchmarks: exit ${bench_status:-?} in $(cat "$bench_log.seconds" 2>/dev/null || echo ?) s"
[ "$bench_status" = 0 ] || cat "$bench_log"
timings+=("build of the benchmarks (from the scripts' start, beside them) $(cat "$bench_log.seconds" 2>/dev/null || echo ?) s")
du -sh "$build" | awk '{print "test build: " $1}'
for t in "${alone[@]}"; do run_one "$t" "$logs"; done
failed=0
for log in "$logs"/*.log; do
  [ -e "$log" ] || continue
  tail -n 1 "$log" | grep -q '^FAILED' && failed=$((failed + 1))
done
rm -rf "$logs"
end_phase integration
for t in "${timings[@]}"; do echo "timing: $t"; done
[ "$ctest_status" = 0 ] || exit "$ctest_status"
[ "$fuzz_status" = 0 ] || { echo "the clang build of the fuzz targets failed"; exit 1; }
[ "$bench_status" = 0 ] || { echo "the build of the benchmarks failed"; exit 1; }
[ "$failed" = 0 ] || { echo "integration: $failed script(s) failed"; exit 1; }
