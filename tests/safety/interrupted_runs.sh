#!/usr/bin/env bash
# Runs that are killed or fail at their Nth write: no torn file under a final
# name, no previous file destroyed, nothing left behind but the NAME.partial
# of a failed run (named in its message).
#
#   interrupted_runs.sh WORK_ROOT GROUP
#
# GROUP is korva, peldor, ionmap (CSV list), ionmap-nc, ionmap-png or kvdtool. strace injects the fault into
# the Nth write(2) of the process and its children: SIGKILL (a killed run)
# or ENOSPC (a full device); strace counts the Nth call of each of write,
# writev and pwrite64 on its own. The programs come from the environment (KORVA,
# PELDOR, IONMAP, KVDTOOL), the coefficient files from IONO_COEFF_DIR, the
# examples and public data from SOURCE_DIR.
set -u
# In a sanitizer build: LeakSanitizer cannot run in a process traced by
# strace (it stops with a fatal error), so leaks are left to the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work_root=$1
group=$2
export SOURCE_DATE_EPOCH=762868800
failures=0
fail() { echo "FAIL [$group $label]: $*"; failures=$((failures + 1)); }

command -v strace >/dev/null || { echo "strace is not installed"; exit 1; }

# Each output starts as an older file; a run either completes (every output
# is then what the reference run wrote) or leaves every one as it was.
OLD_TEXT='an older file, which must survive a run that does not complete'

# prepare DIR: a fresh folder with the inputs (setup_inputs) and the older
# outputs.
prepare() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$1" && setup_inputs)
  for f in "${outputs[@]}"; do cp "$old" "$1/$f"; done
}
is_old() { cmp -s "$old" "$1"; }

listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }

# run_with FAULT N: the run in $work with the fault at the Nth write.
run_with() {
  local fault=$1 n=$2
  { (cd "$work" && timeout 120 env TMPDIR="$work_tmp" strace "${follow[@]}" -qq -o /dev/null \
      -e trace=write,writev,pwrite64 -e inject=write,writev,pwrite64:"$fault":when="$n" "${command[@]}" \
      </dev/null >"$base/.console" 2>"$base/.stderr"); } 2>/dev/null
  status=$?
}

check_outcome() {  # FAULT N
  local fault=$1 n=$2 complete=yes f
  label="$fault at write $n"
  for f in "${outputs[@]}"; do
    if cmp -s "$reference/$f" "$work/$f"; then
      :
    elif is_old "$work/$f"; then
      complete=no
    else
      fail "$f is neither the older file nor the complete new one"
    fi
  done
  # Outputs are put in place in order (the CSV before its report): a later
  # one in place means every earlier one is.
  local seen_old=no
  for f in "${outputs[@]}"; do
    if is_old "$work/$f"; then
      seen_old=yes
    elif [ "$seen_old" = yes ]; then
      fail "$f is in place but an output before it is not"
    fi
  done
  local expected
  expected=$(listing "$clean")
  local partials=""
  for f in "${outputs[@]}"; do [ -e "$work/$f.partial" ] && partials="$partials $f.partial"; done
  if [ "$fault" = signal=KILL ]; then
    [ -z "$partials" ] || fail "a killed run left$partials"
  elif [ "$status" != 0 ] && [ "$status" != "$normal_status" ]; then
    # The message names the condition, whatever library did the writing.
    [ -s "$base/.stderr" ] && ! grep -qF "No space left on device" "$base/.stderr" &&
      fail "the message does not say the device is full: $(head -c 300 "$base/.stderr")"
    # (unless the fault hit the message itself)
    [ -s "$base/.stderr" ] && for f in $partials; do grep -qF "$f" "$base/.stderr" || fail "the message does not name $f: $(head -c 300 "$base/.stderr")"; done
    for f in $partials; do rm -f "$work/$f"; done
  fi
  [ "$complete" = yes ] && [ "$status" != 137 ] && [ "$status" != "$normal_status" ] && [ "$fault" = signal=KILL ] &&
    fail "every output is new, yet the run ended with $status"
  local got
  got=$(listing "$work")
  if [ "$got" != "$expected" ] || [ -n "$(ls -A "$work_tmp")" ]; then
    # What a killed run could not remove, the next run removes.
    (cd "$work" && env TMPDIR="$work_tmp" "${command[@]}" </dev/null >/dev/null 2>&1)
    got=$(listing "$work")
    [ "$got" = "$expected" ] || fail "after the next run the folder holds: $got; want: $expected"
    [ -z "$(ls -A "$work_tmp")" ] || fail "after the next run TMPDIR holds: $(ls -A "$work_tmp")"
  fi
}

follow=(-f)
case $group in
  korva)
    setup_inputs() { cp "$SOURCE_DIR/examples/maps/KORVA.DAT" .; }
    outputs=(V.CSV OLD.TXT)
    command=("$KORVA" -i KORVA.DAT -o OLD.TXT --csv V.CSV --coeff-dir "$IONO_COEFF_DIR")
    normal_status=44 ;;
  peldor)
    setup_inputs() { cp "$SOURCE_DIR/examples/peldor-station/PELDOR.DAT" .; }
    outputs=(V.CSV OLD.TXT)
    command=("$PELDOR" -i PELDOR.DAT -o OLD.TXT --csv V.CSV --coeff-dir "$IONO_COEFF_DIR")
    normal_status=4 ;;
  ionmap)
    setup_inputs() { :; }
    outputs=(m-ut00.csv m-ut12.csv)
    command=("$IONMAP" world 1 --month 3 --ut 0,12 --r12 100 --step 5 --coeff-dir "$IONO_COEFF_DIR" --out m.csv)
    normal_status=0 ;;
  ionmap-nc)
    setup_inputs() { :; }
    outputs=(m.nc)
    command=("$IONMAP" world 1 --month 3 --ut 0,12 --r12 100 --step 5 --coeff-dir "$IONO_COEFF_DIR" --out m.nc)
    normal_status=0 ;;
  ionmap-png)
    # GMT's own writes are its business: the fault goes into ionmap's.
    follow=()
    setup_inputs() { :; }
    outputs=(m.png)
    command=("$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --width 200 --coeff-dir "$IONO_COEFF_DIR" --out m.png)
    normal_status=0 ;;
  kvdtool)
    setup_inputs() { :; }
    outputs=(DISKBJAN.KVD DISKBFEB.KVD DISKBMAR.KVD DISKBAPR.KVD DISKBMAY.KVD DISKBJUN.KVD DISKBJUL.KVD
             DISKBAUG.KVD DISKBSEP.KVD DISKBOCT.KVD DISKBNOV.KVD DISKBDEC.KVD COEFFSET.TXT)
    command=("$KVDTOOL" build --from-its "$SOURCE_DIR/data/its-monthly" --out .)
    normal_status=0 ;;
  *) echo "unknown group $group"; exit 2 ;;
esac

base="$work_root/$group"
mkdir -p "$base"
old="$base/old"
printf '%s' "$OLD_TEXT" >"$old"
reference="$base/reference"
clean="$base/clean"
work="$base/run"
work_tmp="$base/tmp"
prepare "$reference"
(cd "$reference" && "${command[@]}" >/dev/null 2>&1)
status=$?
[ "$status" = "$normal_status" ] || { echo "the reference run ended with $status"; exit 1; }
prepare "$clean"
# The folder after a run that completes holds the same names as before.
# Writes of the reference run, to pick the Nth ones across the whole run.
writes=$(cd "$clean" && strace "${follow[@]}" -qq -c -e trace=write,writev,pwrite64 -o "$base/count" "${command[@]}" >/dev/null 2>&1; \
         awk '$NF == "total" { print $(NF-1) }' "$base/count")
writes=${writes:-1}
prepare "$clean"
mkdir -p "$work_tmp"
for n in 1 2 3 $((writes / 4)) $((writes / 2)) $((writes - 1)) "$writes"; do
  [ "$n" -ge 1 ] || continue
  for fault in signal=KILL error=ENOSPC; do
    prepare "$work"
    rm -rf "${work_tmp:?}"/*
    run_with "$fault" "$n"
    check_outcome "$fault" "$n"
  done
done
[ "$failures" = 0 ] && echo "ok [$group: $writes writes]"
[ "$failures" = 0 ]
