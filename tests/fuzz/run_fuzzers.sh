#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz (ASan + UBSan, every
# library instrumented for coverage) and runs each target for a bounded time.
#
#   tests/fuzz/run_fuzzers.sh [TARGET...]     default: every fuzz_* target built
#
# Environment: FUZZ_SECONDS (default 30) per share of a target; FUZZ_BUILD (default
# build-fuzz beside the sources); FUZZ_JOBS targets at a time (default: as many
# as there are processors); FUZZ_SEED the libFuzzer seed. Without FUZZ_SEED
# the seed is taken from the commit under CI=true (FUZZ_COMMIT, or git rev-parse HEAD), so
# that one commit always walks the same inputs and every new commit walks new
# ones, and is fresh for every run elsewhere; either way it is printed, and a
# failure replays with FUZZ_SEED=that seed. The slow targets (each input a
# whole report run or a whole coefficient file) get a larger share of the
# time (time_share below). The seed corpus of each target is
# tests/fuzz/corpus/<target>/; new inputs go to a scratch corpus in the build
# folder. A crash, a sanitizer report, a hang (10 s for one input) or a
# memory blow-up fails the run and leaves the input in
# tests/fuzz/corpus/<target>/ (crash-*, timeout-*, oom-*): it is a regression
# seed from then on, replayed by the test fuzz.<target>, and is committed with
# its fix. The executions of each target are printed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
seed=${FUZZ_SEED:-}
if [ -z "$seed" ] && [ "${CI:-}" = true ]; then
  # FUZZ_COMMIT: the commit of the tree these sources were copied from.
  commit=${FUZZ_COMMIT:-$(git -C "$root" rev-parse HEAD 2>/dev/null || true)}
  # The first 7 hex digits of the commit, a number below 2^28.
  [ -n "$commit" ] && seed=$((16#${commit:0:7}))
fi
if [ -z "$seed" ]; then seed=$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 2147483647 + 1 )); fi
echo "run_fuzzers: seed $seed (replay: FUZZ_SEED=$seed tests/fuzz/run_fuzzers.sh)"
seed_option=(-seed="$seed")

# Shares of FUZZ_SECONDS: the targets whose every input runs a whole report
# or reads a whole coefficient file make far fewer executions a second.
declare -A time_share=(
  [peldor_input]=3
  [coefficient_file]=2
  [korva_input]=2
)

# Input caps, bytes: a little above the largest meaningful input of each.
declare -A max_len=(
  [coefficient_file]=64000    # above the largest file read (63 370 bytes)
  [korva_input]=4096
  [peldor_input]=4096
  [kvd_text]=16384
  [public_sets]=65536         # one month of the ITS set, about 50 kB
  [tarvonel_lines]=140000     # beyond the 64 kB block of the file reader
  [ionpoint_line]=4096
  [ionmap_arguments]=4096
)

mkdir -p "$build"
# Line tables only (-gline-tables-only): a report's frames keep their file
# and line, without the rest of the debug information, which no report shows.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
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
cmake --build "$build" -j "$jobs" --target "${names[@]}" kvdtool make_fuzz_coefficients ||
  { echo "run_fuzzers: build failed"; exit 1; }
# The synthetic coefficient files the readers' targets run on, made from
# their formula as the test fixture does before the replay tests.
ctest --test-dir "$build" -R '^coeff_set\.fuzz\.' >"$build/coeff-set.log" 2>&1 || {
  cat "$build/coeff-set.log"; echo "run_fuzzers: making the synthetic coefficient files failed"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local bin="$build/tests/fuzz/fuzz_$t"
  local work="$build/fuzz-corpus/$t"
  local log="$build/fuzz-$t.log"
  mkdir -p "$work" "$here/corpus/$t"
  # Standard output takes the console records of the readers; libFuzzer
  # reports on standard error. A faulting input is written beside the seeds.
  (cd "$build" && "$bin" "${seed_option[@]}" -max_total_time="$((seconds * ${time_share[$t]:-1}))" \
      -max_len="${max_len[$t]:-4096}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$here/corpus/$t/" \
      "$work" "$here/corpus/$t" >/dev/null 2>"$log")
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
  echo "run_fuzzers: a target failed (seed $seed); the inputs are in tests/fuzz/corpus/<target>/ (crash-*, timeout-*, oom-*)"
  exit 1
fi
echo "run_fuzzers: every target ran its share of ${seconds}s without a fault (seed $seed)"
