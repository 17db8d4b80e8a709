#!/usr/bin/env bash
# The tracked files alone pass the tests: copies what `git ls-files` lists
# into a fresh temporary folder with nothing beside it (so nothing outside
# the repository can be read),
# then runs `make test` there with JOBS jobs. The copy is removed when the
# tests pass and kept, with its path printed, when they fail.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-2}
root=$(mktemp -d "${TMPDIR:-/tmp}/ionoplan-copy.XXXXXX")
copy="$root/ionoplan"
mkdir "$copy"
git ls-files -z | while IFS= read -r -d '' file; do
  # A tracked file deleted in the work tree is not part of what is tested.
  [ -e "$file" ] || [ -L "$file" ] || continue
  mkdir -p "$copy/$(dirname "$file")"
  cp -P "$file" "$copy/$file"
done
echo "copy-test: the tracked files in $copy, nothing beside them; make test JOBS=$jobs there"
if make -C "$copy" test JOBS="$jobs"; then
  rm -rf "$root"
else
  echo "copy-test: make test failed in the copy of the tracked files; it is kept in $copy" >&2
  exit 1
fi
