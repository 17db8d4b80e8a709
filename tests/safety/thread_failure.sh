#!/usr/bin/env bash
# Thread creation failing (strace makes clone3 and clone fail with EAGAIN
# from the third call on): ionmap and the Python module run with the
# threads that could be started and say how many; nothing dies or hangs.
#
#   thread_failure.sh WORK_ROOT
#
# IONMAP (may be empty), PYTHON with PYTHONPATH (may be empty) and
# IONO_COEFF_DIR come from the environment.
set -u
# In a sanitizer build: LeakSanitizer cannot run in a process traced by
# strace (it stops with a fatal error), so leaks are left to the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$1/thread_failure
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL [$label]: $*"; failures=$((failures + 1)); }
inject=(strace -f -qq -o /dev/null -e trace=clone3,clone -e inject=clone3,clone:error=EAGAIN:when=3+)

if [ -n "${IONMAP:-}" ]; then
  label="ionmap with 1000 cores' worth of threads failing"
  (cd "$work" && timeout 60 "${inject[@]}" "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 \
      --coeff-dir "$IONO_COEFF_DIR" --out t.csv >"$work/.out" 2>"$work/.err")
  status=$?
  [ "$status" = 0 ] || fail "exit status $status: $(head -c 300 "$work/.err")"
  [ -s "$work/t.csv" ] || fail "no t.csv"
  # The first two clones succeed: a machine of up to three cores starts
  # every worker it asks for (one core: none at all), so only a larger one
  # sees a thread fail.
  if [ "$(nproc)" -gt 3 ]; then
    grep -qE "^ionmap: only [0-9]+ of [0-9]+ threads could be started; computing with" "$work/.err" ||
      fail "standard error does not say how many threads run: $(head -c 300 "$work/.err")"
  fi
  label="ionmap area with its threads failing"
  (cd "$work" && timeout 60 "${inject[@]}" "$IONMAP" area 51.5,-0.1 --month 3 --ut 12 --r12 100 --step 30 \
      --coeff-dir "$IONO_COEFF_DIR" --out a.csv >"$work/.out" 2>"$work/.err")
  status=$?
  [ "$status" = 0 ] || fail "exit status $status: $(head -c 300 "$work/.err")"
  [ -s "$work/a.csv" ] || fail "no a.csv"
fi

if [ -n "${PYTHON:-}" ]; then
  label="Python CoefficientSet(threads=1000)"
  timeout 60 env OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 "${inject[@]}" "$PYTHON" -c '
import sys, ionoplan
s = ionoplan.CoefficientSet(sys.argv[1], threads=1000)
assert 1 <= s.thread_count < 1000, s.thread_count
assert s.grid(1, 3, [12.0], [0.0, 10.0], [0.0, 5.0], r12=100).shape == (1, 2, 2)
' "$IONO_COEFF_DIR" >"$work/.out" 2>"$work/.err"
  status=$?
  [ "$status" = 0 ] || fail "exit status $status: $(head -c 300 "$work/.err")"
fi

rm -rf "$work"
[ "$failures" = 0 ] && echo "ok"
[ "$failures" = 0 ]
