#!/usr/bin/env bash
# Symbolic links planted where a program once put its temporary files
# (NAME.<pid>.tmp beside the output, with the pid known through exec) must
# not redirect any output; a report that is a link to a regular file has
# that file replaced (the link stays), keeping its permission bits.
#
#   planted_links.sh WORK_ROOT
#
# The programs come from the environment: KORVA, IONMAP, KVDTOOL, IONPATH; the
# coefficient files from IONO_COEFF_DIR, the examples and public data from
# SOURCE_DIR.
set -u
work=$1/planted_links
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL [$label]: $*"; failures=$((failures + 1)); }
victim_intact() {
  [ "$(tr -d "\\000" <"$work/victim.txt")" = precious ] || fail "the file behind the planted link was overwritten"
}
reset() {
  rm -rf "${work:?}"/*
  printf precious >"$work/victim.txt"
}

label="ionmap world --out out.csv"
reset
(cd "$work" && IONMAP=$IONMAP COEFF=$IONO_COEFF_DIR sh -c \
  'for n in "out.csv.$$.tmp" ".out.csv.$$.tmp"; do ln -s victim.txt "$n"; done
   exec "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --coeff-dir "$COEFF" --out out.csv' >/dev/null 2>&1)
victim_intact
[ -f "$work/out.csv" ] && [ ! -L "$work/out.csv" ] || fail "out.csv is not a plain file of its own"

label="ionmap world --out out.nc"
reset
(cd "$work" && IONMAP=$IONMAP COEFF=$IONO_COEFF_DIR sh -c \
  'ln -s victim.txt "out.nc.$$.tmp"
   exec "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --coeff-dir "$COEFF" --out out.nc' >/dev/null 2>&1)
victim_intact
[ -f "$work/out.nc" ] && [ ! -L "$work/out.nc" ] || fail "out.nc is not a plain file of its own"

label="kvdtool build"
reset
(cd "$work" && KVDTOOL=$KVDTOOL DATA="$SOURCE_DIR/data/its-monthly" sh -c \
  'for f in DISKBJAN.KVD COEFFSET.TXT; do ln -s victim.txt "$f.$$.tmp"; done
   exec "$KVDTOOL" build --from-its "$DATA" --out .' >/dev/null 2>&1)
victim_intact
[ -f "$work/DISKBJAN.KVD" ] && [ ! -L "$work/DISKBJAN.KVD" ] || fail "DISKBJAN.KVD is not a plain file of its own"

label="ionpath --csv out.csv --json out.json"
reset
(cd "$work" && IONPATH=$IONPATH COEFF=$IONO_COEFF_DIR sh -c \
  'for n in "out.csv.tmp-$$" "out.json.tmp-$$"; do ln -s victim.txt "$n"; done
   exec "$IONPATH" IO91wm FN20xr --month 3 --r12 100 --ut 12 --coeff-dir "$COEFF" --csv out.csv --json out.json' >/dev/null 2>&1)
victim_intact
for f in out.csv out.json; do
  [ -f "$work/$f" ] && [ ! -L "$work/$f" ] || fail "$f is not a plain file of its own"
done

label="korva report through a link"
reset
mkdir "$work/real"
printf 'older report' >"$work/real/R.TXT"
chmod 600 "$work/real/R.TXT"
ln -s real/R.TXT "$work/R.TXT"
cp "$SOURCE_DIR/examples/maps/KORVA.DAT" "$work/"
(cd "$work" && "$KORVA" -i KORVA.DAT -o R.TXT --coeff-dir "$IONO_COEFF_DIR" >/dev/null 2>&1)
[ -L "$work/R.TXT" ] || fail "the link was replaced by a file"
[ "$(head -c 1 "$work/real/R.TXT")" = 1 ] || fail "the link's target does not hold the new report"
[ "$(stat -c %a "$work/real/R.TXT")" = 600 ] || fail "the replaced report lost its permission bits ($(stat -c %a "$work/real/R.TXT"))"
[ "$(ls -A "$work/real")" = R.TXT ] || fail "left beside the target: $(ls -A "$work/real")"

[ "$failures" = 0 ] && echo "ok"
[ "$failures" = 0 ]
