#!/usr/bin/env bash
# The copy that make check runs in (check_in_copy.sh), on a small git
# repository of its own whose Makefile records what the copy holds:
#   check_in_copy_test.sh SCRIPT WORK_DIR
# Cases, one after another on the same copy: the first run copies exactly
# the tracked files; an edited file is copied again with a newer time, an
# unchanged one keeps its time; a file no longer tracked and a changed mode
# follow the tree; a failing stage fails the run, with a fuzz input it
# left copied into the tree.
set -u
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work/repo/tests/setup" "$work/repo/tests/fuzz/corpus/t" "$work/tmp"
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }
repo=$work/repo
copy=$work/copy/ionoplan
cp "$script" "$repo/tests/setup/check_in_copy.sh"
cat >"$repo/Makefile" <<'MAKE'
show:
	find . -path ./.git -prune -o -type f -print | LC_ALL=C sort >../listing
fail:
	echo fuzz >tests/fuzz/corpus/t/crash-1
	exit 3
MAKE
echo one >"$repo/kept.txt"
echo two >"$repo/edited.txt"
echo three >"$repo/dropped.txt"
echo seed >"$repo/tests/fuzz/corpus/t/seed"
echo untracked >"$repo/untracked.txt"
(cd "$repo" && git init -q && git add Makefile kept.txt edited.txt dropped.txt tests &&
  git -c user.email=t@t -c user.name=t commit -qm fixture) || { echo "FAIL: git fixture"; exit 1; }
run() { (cd "$repo" && CHECK_COPY=$work/copy JOBS=1 bash tests/setup/check_in_copy.sh "$@") >"$work/out" 2>&1; }

case=first-copy
run show || fail "status $? ($(cat "$work/out"))"
expected=$(printf '%s\n' ./Makefile ./dropped.txt ./edited.txt ./kept.txt ./tests/fuzz/corpus/t/seed \
  ./tests/setup/check_in_copy.sh)
[ "$(cat "$work/copy/listing")" = "$expected" ] || fail "copy holds: $(cat "$work/copy/listing")"

case=edit-recopied
touch -d '2000-01-01' "$copy/kept.txt" "$copy/edited.txt"
echo changed >"$repo/edited.txt"
run show || fail "status $?"
[ "$(cat "$copy/edited.txt")" = changed ] || fail "edited file not copied again"
[ "$copy/edited.txt" -nt "$copy/kept.txt" ] || fail "edited file kept its old time"
[ "$(stat -c %Y "$copy/kept.txt")" = "$(date -d 2000-01-01 +%s)" ] || fail "unchanged file copied again"

case=untracked-and-mode
(cd "$repo" && git rm -q dropped.txt && chmod +x kept.txt && git add kept.txt)
run show || fail "status $?"
[ ! -e "$copy/dropped.txt" ] || fail "file no longer tracked still in the copy"
[ -x "$copy/kept.txt" ] || fail "executable bit not followed"

case=failure
run fail
status=$?
[ "$status" -ne 0 ] || fail "a failing stage reported as success"
[ -f "$repo/tests/fuzz/corpus/t/crash-1" ] || fail "failing fuzz input not copied back"
grep -q 'failed in the copy of the tracked files' "$work/out" || fail "no failure message: $(cat "$work/out")"

case=old-failure-input-removed
rm "$repo/tests/fuzz/corpus/t/crash-1"
run show || fail "status $?"
[ ! -e "$copy/tests/fuzz/corpus/t/crash-1" ] || fail "an input this tree no longer has stays in the copy"

[ "$failures" -eq 0 ] && echo "check_in_copy: all cases passed"
exit $((failures > 0))
