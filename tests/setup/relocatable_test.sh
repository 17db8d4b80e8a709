#!/usr/bin/env bash
# An installation moved to another path still finds its coefficient sets:
#   relocatable_test.sh BUILD_DIR PYTHON PYTHON_PACKAGE_DIR
# installs BUILD_DIR into a temporary prefix outside the build tree, moves
# the prefix, and runs the moved programs (and the Python module when
# PYTHON_PACKAGE_DIR is given) from an empty folder with IONOPLAN_COEFF_DIR
# unset: each must use PREFIX/share/ionoplan/its (--set itu: .../itu) of the
# new place, with the values of the build tree's sets.
set -u
build=$1
python=${2:-}
package_dir=${3:-}
root=$(mktemp -d /tmp/ionoplan-relocated.XXXXXX)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$root/first" >/dev/null || { echo "FAIL: cmake --install into $root/first"; exit 1; }
mv "$root/first" "$root/moved"
prefix="$root/moved"
mkdir "$root/work"
cd "$root/work" || exit 1
unset IONOPLAN_COEFF_DIR

for set in its itu ursi; do
  [ -f "$prefix/share/ionoplan/$set/COEFFSET.TXT" ] || fail "the $set set was not installed with its COEFFSET.TXT"
done

point="1 3 12 51.5 0 100 0"
for set in its itu; do
  want=$("$build/tools/ionpoint/ionpoint" --coeff-dir "$build/coeff/$set" $point)
  option=()
  [ "$set" = its ] || option=(--set "$set")
  got=$("$prefix/bin/ionpoint" "${option[@]}" $point 2>&1)
  [ "$got" = "$want" ] || fail "moved ionpoint ${option[*]}: '$got', want '$want' (the build tree's $set set)"
done

printf '    1    1\n      51.5\n       0.0\n   12   12    1\n    3 1994     100.0       0.0\n    1    0\n' >KORVA.DAT
"$prefix/bin/korva" -i KORVA.DAT -o MOVED.TXT >/dev/null 2>korva.err
status=$?
(cd "$build/coeff/its" && "$build/korva/korva" -i "$root/work/KORVA.DAT" -o "$root/work/BUILT.TXT" >/dev/null 2>&1)
[ "$status" = 44 ] || fail "moved korva ended with status $status, not 44: $(head -c 300 korva.err)"
cmp -s MOVED.TXT BUILT.TXT || fail "moved korva's report differs from the build tree's on its set"

if [ -n "$package_dir" ] && [ -n "$python" ]; then
  got=$(PYTHONPATH="$prefix/$package_dir" "$python" -c \
        'import ionoplan; s = ionoplan.CoefficientSet(); s.load_month(3); print(s.folder)' 2>&1)
  [ "$got" = "$prefix/share/ionoplan/its" ] ||
    fail "moved Python module: CoefficientSet() gave '$got', not $prefix/share/ionoplan/its" 
fi
[ "$failures" -eq 0 ] && echo "ok: the installation moved to $prefix found its sets"
[ "$failures" -eq 0 ]
