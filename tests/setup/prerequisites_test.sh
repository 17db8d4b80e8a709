#!/usr/bin/env bash
# The prerequisites step (.ci/prerequisites) against a fake dpkg-query,
# apt-get, id and sudo first on PATH, never the machine's packages:
#   prerequisites_test.sh SCRIPT WORK_DIR
# Each fake writes what it was asked into calls.log. The list names one
# package; the fake dpkg-query says it is installed when it is named in
# $work/installed.
set -u
script=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
failures=0
fail() { echo "FAIL [$case]: $*"; failures=$((failures + 1)); }

cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
echo "dpkg-query $*" >>"$FAKE_LOG"
for name in $(cat "$FAKE_INSTALLED" 2>/dev/null); do
  [ "$name" = "$3" ] && { printf 'install ok installed'; exit 0; }
done
echo "dpkg-query: no packages found matching $3" >&2
exit 1
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
if [ -n "${FAKE_APT_FAILS:-}" ] && [ "$1" != update ]; then
  echo "E: Unable to locate package $FAKE_APT_FAILS" >&2
  exit 100
fi
exit 0
FAKE
# id -u: $FAKE_UID. sudo: refuses without a password (not a terminal here).
cat >"$work/bin/id" <<'FAKE'
#!/bin/sh
echo "${FAKE_UID:-1000}"
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $*" >>"$FAKE_LOG"
[ "$1" = -n ] && exit 1
"$@"
FAKE
chmod +x "$work/bin/"*
echo "demo: fakepkg" >"$work/list.txt"

# run_case NAME UID INSTALLED APT_FAILS WANT_STATUS: runs the step for "demo".
run_case() {
  case=$1
  : >"$work/calls.log"
  echo "$3" >"$work/installed"
  PATH="$work/bin:$PATH" FAKE_LOG="$work/calls.log" FAKE_INSTALLED="$work/installed" FAKE_UID=$2 FAKE_APT_FAILS=$4 \
    bash "$script" demo "$work/list.txt" </dev/null >"$work/out" 2>&1
  status=$?
  [ "$status" = "$5" ] || fail "status $status, want $5: $(cat "$work/out")"
}
calls() { grep -v '^dpkg-query' "$work/calls.log"; }

run_case installed_touches_nothing 1000 fakepkg "" 0
[ -z "$(calls)" ] || fail "ran $(calls)"
[ -s "$work/out" ] && fail "printed $(cat "$work/out")"

run_case cannot_install 1000 "" "" 2
calls | grep -q '^apt-get' && fail "apt-get ran: $(calls)"
grep -qx '  sudo apt-get install fakepkg' "$work/out" || fail "no apt-get line: $(cat "$work/out")"

run_case root_installs_the_missing_one 0 "" "" 0
[ "$(calls | sed -n 1p)" = "apt-get update -q" ] || fail "first call: $(calls)"
[ "$(calls | sed -n 2p)" = "apt-get install -y -q --no-install-recommends fakepkg" ] || fail "second call: $(calls)"

run_case apt_get_fails 0 "" fakepkg 2
grep -q 'apt-get could not install fakepkg' "$work/out" || fail "package not named: $(cat "$work/out")"
grep -q 'E: Unable to locate package fakepkg' "$work/out" || fail "apt's error not shown: $(cat "$work/out")"
grep -qx '  sudo apt-get install fakepkg' "$work/out" || fail "no apt-get line: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "ok: the prerequisites step"
[ "$failures" -eq 0 ]
