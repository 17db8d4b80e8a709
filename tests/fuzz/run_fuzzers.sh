#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz (ASan + UBSan, every
# library instrumented for coverage) and runs each target for a bounded time.
#
#   tests/fuzz/run_fuzzers.sh [TARGET...]     default: every fuzz_* target built
#
# Environment: FUZZ_SECONDS (default 60) per target; FUZZ_BUILD (default
# build-fuzz beside the sources); FUZZ_JOBS targets at a time (default: as many
# as there are processors); FUZZ_SEED the libFuzzer seed (default: a fresh one
# each run, except under CI=true, where it is fixed so that a CI run walks the
# same inputs as the run that was checked before the change was submitted;
# a longer run with that seed covers every shorter one). The seed corpus of each target is
# tests/fuzz/corpus/<target>/; new inputs go to a scratch corpus in the build
# folder, never into the source tree. A crash, a sanitizer report, a hang
# (10 s for one input) or a memory blow-up fails the run and leaves the input
# under tests/fuzz/crashes/<target>/, where the replay test fuzz.<target>
# picks it up as a regression case. The executions of each target are printed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed=${FUZZ_SEED:-}
if [ -z "$seed" ] && [ "${CI:-}" = true ]; then seed=1994; fi
seed_option=()
[ -n "$seed" ] && seed_option=(-seed="$seed")

# Input caps, bytes: a little above the largest meaningful input of each.
declare -A max_len=(
  [coefficient_file]=40000    # nine map records, 31.2 kB of data plus framing
  [korva_input]=4096
  [peldor_input]=4096
  [kvd_text]=16384
  [public_sets]=65536         # one month of the ITS set, about 50 kB
  [tarvonel_lines]=140000     # beyond the 64 kB block of the file reader
  [ionpoint_line]=4096
)

mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DIONO_FUZZ=ON -DIONO_SANITIZE=ON -DIONO_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log"; echo "run_fuzzers: configuring $build failed"; exit 1; }

if [ $# -gt 0 ]; then
  targets=("$@")
else
  # Every fuzz_NAME.cpp whose target this build has (some wait for their readers).
  known=$(cmake --build "$build" --target help)
  targets=()
  for source in "$here"/fuzz_*.cpp; do
    t=$(basename "$source" .cpp)
    t=${t#fuzz_}
    [ "$t" = support ] && continue
    grep -q "^\.\.\. fuzz_$t\$" <<<"$known" && targets+=("$t")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "run_fuzzers: no fuzz target"; exit 1; }
names=()
for t in "${targets[@]}"; do names+=("fuzz_$t"); done
cmake --build "$build" -j "$jobs" --target "${names[@]}" kvdtool || { echo "run_fuzzers: build failed"; exit 1; }
# The synthetic coefficient files the readers' targets run on, packed from
# their texts as the test fixture does before the replay tests.
ctest --test-dir "$build" -R '^coeff_set\.fuzz\.' >"$build/coeff-set.log" 2>&1 || {
  cat "$build/coeff-set.log"; echo "run_fuzzers: packing the synthetic coefficient files failed"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local bin="$build/tests/fuzz/fuzz_$t"
  local work="$build/fuzz-corpus/$t"
  local crashes="$here/crashes/$t"
  local log="$build/fuzz-$t.log"
  mkdir -p "$work" "$crashes"
  # Standard output takes the console records of the readers; libFuzzer
  # reports on standard error.
  (cd "$build" && "$bin" "${seed_option[@]}" -max_total_time="$seconds" -max_len="${max_len[$t]:-4096}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$work" "$here/corpus/$t" >/dev/null 2>"$log")
  local status=$?
  rmdir "$crashes" 2>/dev/null
  rmdir "$here/crashes" 2>/dev/null
  return $status
}

pids=()
failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$t" &
  pids+=($!)
done
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if wait "${pids[$k]}"; then verdict=ok; else verdict=FAILED; failed=1; fi
  log="$build/fuzz-$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf 'fuzz %-18s %-6s executions %s\n' "$t" "$verdict" "${runs:-?}"
  if [ "$verdict" = FAILED ]; then
    grep -E 'ERROR|fuzz check failed|runtime error|SUMMARY|Test unit written' "$log" | head -n 20
    echo "  (whole log: $log)"
  fi
done
if [ $failed -ne 0 ]; then
  echo "run_fuzzers: a target failed; the inputs are under tests/fuzz/crashes/"
  exit 1
fi
echo "run_fuzzers: every target ran ${seconds}s without a fault"
