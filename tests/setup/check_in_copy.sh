#!/usr/bin/env bash
# Runs make targets in a copy of the tracked files alone:
#
#   tests/setup/check_in_copy.sh TARGET...     (make check: every stage)
#   tests/setup/check_in_copy.sh --remove      (make clean: the copy goes)
#
# The copy holds exactly what `git ls-files` lists, in a folder with nothing
# beside it, so a build or test that needs an untracked file, or anything
# outside the repository, fails here as it would on a fresh clone. Every
# stage runs in the copy, so each kind of build is made once and proves both
# the suite and that the tracked files carry it.
#
# The copy is kept between runs (CHECK_COPY, default a folder under TMPDIR
# named after this work tree) and brought up to date: a file whose bytes
# differ is copied again with a new time, so the builds in the copy rebuild
# what changed and nothing else; a file no longer tracked is removed. A
# fuzzing failure's input (crash-*, timeout-*, oom-* in a seed corpus) is
# copied back into this work tree, where it is to be committed with its fix.
# Environment: JOBS (make's jobs), CHECK_COPY.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree=$PWD
jobs=${JOBS:-2}
if [ $# -eq 0 ]; then
  echo "check_in_copy: no make target given" >&2
  exit 2
fi
key=$(printf '%s' "$tree" | sha256sum | cut -c1-12)
root=${CHECK_COPY:-${TMPDIR:-/tmp}/ionoplan-check-$key}
copy=$root/ionoplan
if [ "$1" = --remove ]; then
  rm -rf "$root"
  exit 0
fi
mkdir -p "$copy"

listed=$root/tracked-files
git ls-files -z | LC_ALL=C sort -z >"$listed.new"

# What an earlier run copied and is no longer tracked goes, and so does
# every untracked input in the copy's seed corpora (an old failure's input
# that this tree no longer has).
if [ -f "$listed" ]; then
  LC_ALL=C comm -z -23 "$listed" "$listed.new" | while IFS= read -r -d '' file; do
    rm -f "$copy/$file"
  done
fi
if [ -d "$copy/tests/fuzz/corpus" ]; then
  (cd "$copy" && find tests/fuzz/corpus -type f -print0 | LC_ALL=C sort -z) |
    LC_ALL=C comm -z -23 - "$listed.new" | while IFS= read -r -d '' file; do
      rm -f "$copy/$file"
    done
fi

copied=0
while IFS= read -r -d '' file; do
  # A tracked file deleted in the work tree is not part of what is tested.
  [ -e "$file" ] || [ -L "$file" ] || continue
  target=$copy/$file
  mode_differs=false
  if [ -x "$file" ]; then [ -x "$target" ] || mode_differs=true; elif [ -x "$target" ]; then mode_differs=true; fi
  if [ -L "$file" ] || [ -L "$target" ] || $mode_differs || ! cmp -s "$file" "$target"; then
    mkdir -p "$(dirname "$target")"
    rm -f "$target"
    cp -P "$file" "$target"
    copied=$((copied + 1))
  fi
done <"$listed.new"
mv "$listed.new" "$listed"

# The copy has no history: under CI the fuzzing seed comes from this tree's
# commit, as it would in place.
if [ -z "${FUZZ_COMMIT:-}" ]; then
  FUZZ_COMMIT=$(git rev-parse HEAD 2>/dev/null || true)
fi
export FUZZ_COMMIT

echo "check_in_copy: the tracked files in $copy ($copied brought up to date), nothing beside them;" \
     "make $* JOBS=$jobs there"
status=0
make -C "$copy" "$@" JOBS="$jobs" || status=$?

# Inputs that made a fuzz target fail, back into this tree.
if [ -d "$copy/tests/fuzz/corpus" ]; then
  (cd "$copy" && find tests/fuzz/corpus -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \) -print0) |
    while IFS= read -r -d '' file; do
      if [ ! -e "$file" ]; then
        mkdir -p "$(dirname "$file")"
        cp "$copy/$file" "$file"
        echo "check_in_copy: the failing fuzz input $file is now in this tree too" >&2
      fi
    done
fi
if [ "$status" -ne 0 ]; then
  echo "check_in_copy: make $* failed in the copy of the tracked files, $copy (kept for a look;" \
       "the next run brings it up to date)" >&2
fi
exit "$status"
