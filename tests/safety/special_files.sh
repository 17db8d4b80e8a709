#!/usr/bin/env bash
# A coefficient folder holding what is not a coefficient file: a FIFO, a
# link to /dev/zero, a 2 GB sparse file, a valid file followed by 2 GB of
# zeros, and a FIFO or a huge COEFFSET.TXT. Every program refuses at once
# with a message naming the file and the condition; none blocks (each run
# has a timeout, so a hang fails the test) or reads gigabytes.
#
#   special_files.sh WORK_ROOT
#
# The programs come from the environment (KORVA, PELDOR, IONMAP, PYTHON with
# PYTHONPATH for the module; IONMAP and PYTHON may be empty), the
# coefficient files from IONO_COEFF_DIR.
set -u
root=$1/special_files
rm -rf "$root"
mkdir -p "$root"
failures=0
fail() { echo "FAIL [$label]: $*"; failures=$((failures + 1)); }

# folder KIND: a folder of links to the real files with March replaced.
folder() {
  local dir="$root/$1"
  mkdir -p "$dir"
  for f in "$IONO_COEFF_DIR"/DISKB*.KVD; do ln -s "$f" "$dir/$(basename "$f")"; done
  rm "$dir/DISKBMAR.KVD"
  case $1 in
    fifo) mkfifo "$dir/DISKBMAR.KVD" ;;
    dev-zero) ln -s /dev/zero "$dir/DISKBMAR.KVD" ;;
    sparse) truncate -s 2G "$dir/DISKBMAR.KVD" ;;
    valid-then-zeros) cp "$IONO_COEFF_DIR/DISKBMAR.KVD" "$dir/DISKBMAR.KVD"
                      truncate -s 2G "$dir/DISKBMAR.KVD" ;;
  esac
  echo "$dir"
}

# expect_refused LABEL WANT_TEXT COMMAND...: exits 255 (or, for Python, 1)
# within the timeout, the message holds WANT_TEXT and names $want_file.
expect_refused() {
  label=$1
  local want=$2
  shift 2
  timeout 20 "$@" </dev/null >"$root/.out" 2>"$root/.err"
  local status=$?
  [ "$status" = 124 ] && { fail "hung (killed after 20 s)"; return; }
  [ "$status" = 255 ] || [ "$status" = 1 ] || fail "exit status $status: $(head -c 300 "$root/.err")"
  grep -qF -- "$want" "$root/.err" || fail "the message lacks '$want': $(head -c 300 "$root/.err")"
  grep -qF -- "$(basename "$want_file")" "$root/.err" || fail "the message does not name $want_file"
}

korva_input="$root/KORVA.DAT"
printf '    2    3\n      60.0     -30.0\n       0.0      90.0     -90.0\n   12   12    1\n    3 1994     100.0       0.0\n    1    0\n' >"$korva_input"
peldor_input="$root/PELDOR.DAT"
printf 'STATION TEST        51.5      -0.1\n  1\n    12.0\n 1995    0\n%s\n    1    0\n' \
  "$(printf '  50.0%.0s' $(seq 12))" >"$peldor_input"

want_file=DISKBMAR.KVD
for kind in fifo dev-zero sparse valid-then-zeros; do
  dir=$(folder "$kind")
  case $kind in
    fifo) want="cannot open the file: it is a FIFO" ;;
    dev-zero) want="cannot open the file: it is a device" ;;
    *) want="the file holds 2147483648 bytes, more than the" ;;
  esac
  expect_refused "korva $kind" "$want" \
    "$KORVA" -i "$korva_input" -o "$root/korva-$kind.txt" --coeff-dir "$dir"
  expect_refused "peldor $kind" "$want" \
    "$PELDOR" -i "$peldor_input" -o "$root/peldor-$kind.txt" --coeff-dir "$dir"
  if [ -n "${IONMAP:-}" ]; then
    expect_refused "ionmap $kind" "$want" \
      "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --coeff-dir "$dir" --out "$root/ionmap-$kind.csv"
  fi
  if [ -n "${PYTHON:-}" ]; then
    expect_refused "python $kind" "$want" \
      "$PYTHON" -c "import ionoplan, sys; ionoplan.CoefficientSet(sys.argv[1]).evaluate(1, 3, 12.0, 0.0, 0.0, r12=100)" "$dir"
  fi
done

if [ -n "${IONMAP:-}" ]; then
  dir="$root/description-fifo"
  mkdir -p "$dir"
  for f in "$IONO_COEFF_DIR"/DISKB*.KVD; do ln -s "$f" "$dir/$(basename "$f")"; done
  mkfifo "$dir/COEFFSET.TXT"
  want_file=COEFFSET.TXT
  expect_refused "ionmap COEFFSET.TXT fifo" "COEFFSET.TXT: it is a FIFO" \
    "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --coeff-dir "$dir" --out "$root/d.nc"
  rm "$dir/COEFFSET.TXT"
  truncate -s 1G "$dir/COEFFSET.TXT"
  expect_refused "ionmap COEFFSET.TXT of 1 GB" "COEFFSET.TXT: it holds 1073741824 bytes" \
    "$IONMAP" world 1 --month 3 --ut 12 --r12 100 --step 10 --coeff-dir "$dir" --out "$root/d.nc"
fi

rm -rf "$root"
[ "$failures" = 0 ] && echo "ok"
[ "$failures" = 0 ]
