#!/usr/bin/env bash
# Runs one program case as a user would and compares what it wrote.
#
#   run_case.sh PROGRAM CASE_DIR WORK_ROOT
#
# CASE_DIR holds:
#   stdin          the dialogue answers fed on standard input (optional; empty when absent)
#   in/            files copied into the working directory before the run (optional)
#   coeff          when present, every DISKB*.KVD of $IONO_COEFF_DIR is linked
#                  into the working directory (the case is skipped, status 77,
#                  when that directory is not set or holds no such file)
#   env            extra VAR=value lines for the run (optional)
#   expect/status  the expected exit status (required)
#   expect/console the exact bytes expected on standard output (optional)
#   expect/stderr  a fixed text that standard error must contain (optional)
#   expect/printer the exact bytes expected on the printer (optional; when
#                  absent nothing may reach the printer)
#   expect/files/  files expected in the working directory after the run, byte for byte
#                  (NAME.partial: what a failed run kept; NAME itself must then
#                  be absent and the message must name NAME.partial)
#
# The run date is fixed with SOURCE_DATE_EPOCH (5 March 1994, 12:00 UTC) and
# the printer is a file in the working directory. What the run wrote stays in
# WORK_ROOT/<case>: the files of the working directory, .console, .stderr,
# .printer and the exit status in .status (the reproducibility comparison
# reads them).
set -u
program=$1
case_dir=$2
work_root=$3
name=$(basename "$case_dir")
work="$work_root/$name"
rm -rf "$work"
mkdir -p "$work"
[ -d "$case_dir/in" ] && cp -R "$case_dir/in/." "$work/"
if [ -e "$case_dir/coeff" ]; then
  if [ -z "${IONO_COEFF_DIR:-}" ] || ! ls "$IONO_COEFF_DIR"/DISKB*.KVD >/dev/null 2>&1; then
    echo "no coefficient files in IONO_COEFF_DIR; skipping $name"
    exit 77
  fi
  for f in "$IONO_COEFF_DIR"/DISKB*.KVD; do ln -sf "$f" "$work/$(basename "$f")"; done
fi
stdin_file=/dev/null
[ -f "$case_dir/stdin" ] && stdin_file="$case_dir/stdin"

env_args=(SOURCE_DATE_EPOCH=762868800 PRINTER_DEVICE="$work/.printer")
if [ -f "$case_dir/env" ]; then
  while IFS= read -r line; do [ -n "$line" ] && env_args+=("$line"); done <"$case_dir/env"
fi

(cd "$work" && env "${env_args[@]}" "$program" <"$stdin_file" >"$work/.console" 2>"$work/.stderr")
status=$?
echo "$status" >"$work/.status"

failures=0
fail() { echo "FAIL [$name]: $*"; failures=$((failures + 1)); }
show_diff() {
  echo "--- expected $2 vs got (cmp and hexdump of the first difference):"
  cmp "$1" "$3" | head -n 3
  diff <(od -c "$1") <(od -c "$3") | head -n 20
}

want_status=$(tr -d ' \n\r' <"$case_dir/expect/status")
[ "$status" = "$want_status" ] || fail "exit status $status, want $want_status (stderr: $(head -c 400 "$work/.stderr"))"

if [ -f "$case_dir/expect/console" ]; then
  cmp -s "$case_dir/expect/console" "$work/.console" || { fail "console bytes differ"; show_diff "$case_dir/expect/console" console "$work/.console"; }
fi
if [ -f "$case_dir/expect/stderr" ]; then
  grep -qF -- "$(cat "$case_dir/expect/stderr")" "$work/.stderr" || fail "stderr lacks '$(cat "$case_dir/expect/stderr")'; got: $(head -c 400 "$work/.stderr")"
fi
if [ -f "$case_dir/expect/printer" ]; then
  if [ ! -f "$work/.printer" ]; then
    fail "nothing reached the printer"
  else
    cmp -s "$case_dir/expect/printer" "$work/.printer" || { fail "printer bytes differ"; show_diff "$case_dir/expect/printer" printer "$work/.printer"; }
  fi
elif [ -s "$work/.printer" ]; then
  fail "unexpected printer output"
fi
if [ -d "$case_dir/expect/files" ]; then
  for f in "$case_dir"/expect/files/*; do
    [ -e "$f" ] || continue
    b=$(basename "$f")
    if [ ! -f "$work/$b" ]; then
      fail "file $b was not written"
    else
      cmp -s "$f" "$work/$b" || { fail "file $b differs"; show_diff "$f" "$b" "$work/$b"; }
    fi
    # What a failed run wrote is kept as NAME.partial, named in its message,
    # and nothing is left under NAME.
    case $b in
      *.partial)
        [ -e "$work/${b%.partial}" ] && fail "a failed run left ${b%.partial} under its final name"
        grep -qF -- "$b" "$work/.stderr" || fail "the message does not name $b" ;;
    esac
  done
fi
[ "$failures" -eq 0 ] && echo "ok [$name]"
[ "$failures" -eq 0 ]
