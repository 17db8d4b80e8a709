#!/usr/bin/env bash
# The bad-input sweep: runs the real programs on hostile inputs and checks,
# for each case, the exit status, that the message names the file (or, for
# tarvonel, shows the status report of the failing read), and that the report
# holds every record written before the failure.
#
#   sweep.sh GROUP WORK_ROOT        GROUP: korva peldor coefficient_cuts tarvonel kvdtool ionpoint
#
# The programs come from the environment: KORVA, PELDOR, TARVONEL, KVDTOOL,
# IONPOINT (a group whose program is not set is skipped, status 77).
# COEFF_SEEDS is the folder of the synthetic coefficient files of the fuzz
# corpus (made-up maps, no published data).
#
# Exit status of the report programs: 255 an input/output failure, 66 a
# rejected request, 44 (korva) and 4 (peldor) a normal end. tarvonel ends
# every run with 255 after its status report (12 = the whole file printed).
set -u
group=$1
work_root=$2
here=$(cd "$(dirname "$0")" && pwd)
seeds=${COEFF_SEEDS:-$here/../fuzz/corpus/coefficient_file}
export SOURCE_DATE_EPOCH=762868800   # 5 March 1994: reports can be compared byte for byte

failures=0
cases=0
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# ---------------------------------------------------------------- running
# new_case NAME: a fresh working folder, made current for the case's setup.
new_case() {
  case_name=$1
  cases=$((cases + 1))
  work="$work_root/$group/$case_name"
  rm -rf "$work"
  mkdir -p "$work"
}

# run PROGRAM STDIN_TEXT [VAR=value...]: runs in the case folder with the
# printer as a file there; sets status, console (stdout) and errors (stderr).
run() {
  local program=$1 answers=$2
  shift 2
  printf '%b' "$answers" >"$work/.stdin"
  (cd "$work" && timeout 60 env PRINTER_DEVICE="$work/.printer" "$@" "$program" <"$work/.stdin" \
      >"$work/.console" 2>"$work/.stderr")
  status=$?
}

want_status() {
  [ "$status" = "$1" ] || fail "exit status $status, want $1 (stderr: $(head -c 300 "$work/.stderr"))"
}

# The message (console or standard error) names the file.
want_named() {
  grep -qaF -- "$1" "$work/.stderr" "$work/.console" ||
    fail "no message names '$1' (stderr: $(head -c 300 "$work/.stderr"))"
}

# The message holds this text as well.
want_message() {
  grep -qaF -- "$1" "$work/.stderr" "$work/.console" ||
    fail "no message says '$1' (stderr: $(head -c 300 "$work/.stderr"))"
}

# The failure message stays one short line however long the bad input was.
want_short_message() {
  local longest
  longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$work/.stderr")
  [ "$longest" -le 400 ] || fail "a message line of $longest characters"
}

want_same_file() {  # want_same_file EXPECTED GOT WHAT
  if [ ! -f "$2" ]; then
    fail "$3 was not written"
  elif ! cmp -s "$1" "$2"; then
    fail "$3 differs from what it must hold ($(cmp "$1" "$2" 2>&1 | head -n 1))"
  fi
}

# The report written before a failure: the reference run's report without its
# closing new-page record, that is every record up to the failing read.
want_report_before_failure() {  # REFERENCE_REPORT GOT_REPORT
  head -c -3 "$1" >"$work/.want-report"
  [ "$(tail -c 3 "$1" | od -An -c | tr -d ' ')" = '1\r\n' ] || fail "the reference report does not end with its closing record"
  want_same_file "$work/.want-report" "$2" "the report"
}

# ---------------------------------------------------------------- report programs
KORVA_HEADER='1            DATE OF RUN PROGRAM TIRPA-KORVA NARVE DISK SET B     5/ 3/94\r\n                 MAX. SUNSPOT NO.=150.0 FOR foF2 (NARVE REC. 434)\r\n'
PELDOR_HEADER='1            DATE OF RUN PROGRAM TIRPA-PELDOR NARVE DISK SET B       5/ 3/94\r\n                    MAX. SUNSPOT NO.=150.0 FOR FOF2 (NARVE REC. 434)\r\n'

want_header_only() {  # HEADER_TEXT
  printf '%b' "$1" >"$work/.want-report"
  want_same_file "$work/.want-report" "$work/REPORT.TXT" "the report"
}

# A reference run of a good input in its own folder; prints the report path.
reference_report() {  # PROGRAM INPUT_NAME INPUT_TEXT [COEFF]
  local saved_work=$work saved_name=$case_name
  case_name="$saved_name (reference)"
  work="$saved_work/.reference"
  mkdir -p "$work"
  printf '%b' "$3" >"$work/$2"
  [ -n "${4:-}" ] && cp "$4" "$work/DISKBJAN.KVD"
  run "$1" "$2\nREPORT.TXT\n"
  [ "$status" = 44 ] || [ "$status" = 4 ] || fail "the reference run ended with $status"
  echo "$work/REPORT.TXT"
  work=$saved_work
  case_name=$saved_name
}

korva_grid='    2    3\n      60.0     -30.0\n       0.0      90.0     -90.0\n   12   12    1\n'
korva_month='    1 1994     100.0       0.0\n'
korva_good="${korva_grid}${korva_month}   15    3\n   17    0\n"

# korva_case NAME INPUT_TEXT STATUS NAMED REPORT [extra checks are done by the caller]
#   REPORT: header (only the run header), ref:TEXT (the report of the good
#   input TEXT up to its closing record), same:TEXT (the whole report of TEXT),
#   none (not checked: the report is not reached or not a disk file).
korva_case() {
  local name=$1 input=$2 want=$3 named=$4 report=$5 coeff=${6:-}
  new_case "$name"
  printf '%b' "$input" >"$work/KORVA.DAT"
  [ -n "$coeff" ] && cp "$coeff" "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status "$want"
  [ -n "$named" ] && want_named "$named"
  want_short_message
  case $report in
    header) want_header_only "$KORVA_HEADER" ;;
    ref:*) want_report_before_failure "$(reference_report "$KORVA" KORVA.DAT "${report#ref:}" "$coeff")" "$work/REPORT.TXT" ;;
    same:*) want_same_file "$(reference_report "$KORVA" KORVA.DAT "${report#same:}" "$coeff")" "$work/REPORT.TXT" "the report" ;;
    none) ;;
  esac
}

sweep_korva() {
  local maps="$seeds/seed-nine-maps"
  korva_case empty-file '' 255 KORVA.DAT header
  korva_case cut-in-latitudes '    2    3\n      60.0     -30.0\n' 255 KORVA.DAT header
  korva_case cut-after-grid "$korva_grid" 255 KORVA.DAT header
  korva_case cut-before-next-request "${korva_grid}${korva_month}   15    3\n" 255 KORVA.DAT \
    "ref:${korva_grid}${korva_month}   15    0\n"
  korva_case cut-before-next-grid "${korva_grid}${korva_month}   15    1\n    1" 255 KORVA.DAT \
    "ref:${korva_grid}${korva_month}   15    0\n"
  korva_case text-in-count '  abc    1\n       0.0\n       0.0\n   12   12    1\n' 255 KORVA.DAT header
  want_message "is not a number"
  korva_case text-in-characteristic "${korva_grid}${korva_month}   15    3\n  foE    0\n" 255 KORVA.DAT \
    "ref:${korva_grid}${korva_month}   15    0\n"
  korva_case number-in-year-text "${korva_grid}    1 9999     100.0       0.0\n   15    0\n" 44 '' none
  korva_case sign-alone-in-hour "${korva_grid%   12   12    1\\n}    -   12    1\n${korva_month}   15    0\n" 255 KORVA.DAT header
  korva_case huge-latitude-count '99999    1\n' 66 KORVA.DAT header
  korva_case huge-longitude-count '    1 9999\n' 66 KORVA.DAT header
  korva_case latitude-beyond-float-range '    1    1\n     1e39\n       0.0\n   12   12    1\n' 255 KORVA.DAT header
  korva_case huge-month "${korva_grid}99999 1994     100.0       0.0\n   15    0\n" 66 KORVA.DAT header
  korva_case negative-counts "   -5-99999\n\n\n   12   12    1\n${korva_month}   15    0\n" 44 '' none
  korva_case zero-hour-step "${korva_grid%   12   12    1\\n}    0   23    0\n${korva_month}   15    0\n" 66 KORVA.DAT header
  korva_case cr-only-line-ends "$(printf '%b' "$korva_good" | tr '\n' '\r')" 44 '' "same:$korva_good"
  korva_case crlf-line-ends "$(printf '%b' "$korva_good" | sed 's/$/\r/')" 44 '' "same:$korva_good"
  korva_case nul-in-number '    2\0000    3\n' 255 KORVA.DAT header
  want_message '\x00'
  korva_case nul-in-year-text "${korva_grid}    1 19\00004     100.0       0.0\n   15    0\n" 44 '' none
  korva_case binary-garbage '\001\377\376KVD\033[2J\r\n\000\000\t\t\x82\x81' 255 KORVA.DAT header

  # A 10 MB line: blanks after the fields are skipped; letters are not a number.
  local blanks
  blanks=$(head -c 10000000 /dev/zero | tr '\0' ' ')
  korva_case ten-mb-line-of-blanks "    2    3${blanks}\n${korva_good#*\\n}" 44 '' "same:$korva_good"
  korva_case ten-mb-line-of-letters "$(head -c 10000000 /dev/zero | tr '\0' 'x')\n" 255 KORVA.DAT header
  unset blanks

  korva_case coefficient-file-missing "${korva_grid}${korva_month}   15    3\n    1    0\n" 255 DISKBJAN.KVD \
    "ref:${korva_grid}${korva_month}   15    0\n"
  new_case coefficient-file-is-a-directory
  printf '%b' "${korva_grid}${korva_month}   15    3\n    1    0\n" >"$work/KORVA.DAT"
  mkdir "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 255
  want_named DISKBJAN.KVD
  want_report_before_failure "$(reference_report "$KORVA" KORVA.DAT "${korva_grid}${korva_month}   15    0\n")" "$work/REPORT.TXT"
  korva_case maps-then-rejected-characteristic "${korva_grid}${korva_month}    1    3\n    8    0\n" 66 '' \
    "ref:${korva_grid}${korva_month}    1    0\n" "$maps"

  # The dialogue answers.
  new_case dialogue-ends-before-the-answers
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  run "$KORVA" ''
  want_status 255
  want_named "the console"
  new_case dialogue-ten-mb-answer
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  run "$KORVA" "$(head -c 10000000 /dev/zero | tr '\0' 'K')\nREPORT.TXT\n"
  want_status 255
  want_named KKKKKKKKKKKK
  want_short_message
  new_case dialogue-nul-in-answer
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  run "$KORVA" 'KORVA.DAT\nREP\0000RT.TXT\n'
  want_status 255
  want_message "REP\\x00RT.TXT: the name holds a NUL"

  # The files named in the dialogue.
  new_case input-is-a-directory
  mkdir "$work/KORVA.DAT"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 255
  want_named KORVA.DAT
  [ ! -e "$work/REPORT.TXT" ] || fail "the report was opened after the input failed"

  local target
  for target in report-is-a-directory report-in-missing-folder report-on-full-device report-through-link-to-full-device; do
    new_case "$target"
    printf '%b' "$korva_good" >"$work/KORVA.DAT"
    local answer=REPORT.TXT
    case $target in
      report-is-a-directory) mkdir "$work/REPORT.TXT" ;;
      report-in-missing-folder) answer=NODIR/R.TXT ;;
      report-on-full-device) answer=/dev/full ;;
      report-through-link-to-full-device) ln -s /dev/full "$work/REPORT.TXT" ;;
    esac
    run "$KORVA" "KORVA.DAT\n$answer\n"
    want_status 255
    want_named "$answer"
  done
  new_case printer-on-full-device
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  (cd "$work" && timeout 60 env PRINTER_DEVICE=/dev/full "$KORVA" <<<$'\n\n' >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 255
  want_message printer
}

peldor_place='STATION TEST        51.5      -0.1\n  3\n     0.0  12.0  23.5\n'
peldor_index=" 1995    0\n   $(printf '  50.0%.0s' $(seq 12))\n"
peldor_good="${peldor_place}${peldor_index}   15    3\n   17    0\n"

peldor_case() {
  local name=$1 input=$2 want=$3 named=$4 report=$5
  new_case "$name"
  printf '%b' "$input" >"$work/PELDOR.DAT"
  run "$PELDOR" 'PELDOR.DAT\nREPORT.TXT\n'
  want_status "$want"
  [ -n "$named" ] && want_named "$named"
  want_short_message
  case $report in
    header) want_header_only "$PELDOR_HEADER" ;;
    ref:*) want_report_before_failure "$(reference_report "$PELDOR" PELDOR.DAT "${report#ref:}")" "$work/REPORT.TXT" ;;
    same:*) want_same_file "$(reference_report "$PELDOR" PELDOR.DAT "${report#same:}")" "$work/REPORT.TXT" "the report" ;;
    none) ;;
  esac
}

sweep_peldor() {
  peldor_case empty-file '' 255 PELDOR.DAT header
  peldor_case cut-in-hours 'STATION TEST        51.5      -0.1\n 13\n     0.0  12.0  23.5\n' 255 PELDOR.DAT header
  peldor_case cut-after-place "$peldor_place" 255 PELDOR.DAT header
  peldor_case cut-before-values "${peldor_place} 1995    0\n" 255 PELDOR.DAT header
  peldor_case cut-before-next-request "${peldor_place}${peldor_index}   15    3\n" 255 PELDOR.DAT \
    "ref:${peldor_place}${peldor_index}   15    0\n"
  peldor_case cut-before-next-place "${peldor_place}${peldor_index}   15    1\n" 255 PELDOR.DAT \
    "ref:${peldor_place}${peldor_index}   15    0\n"
  peldor_case text-in-hour-count 'STATION TEST        51.5      -0.1\nabc\n' 255 PELDOR.DAT header
  want_message "is not a number"
  peldor_case text-in-latitude 'STATION TEST        north     -0.1\n' 255 PELDOR.DAT header
  peldor_case text-in-index-value "${peldor_place} 1995    0\n     high\n" 255 PELDOR.DAT header
  peldor_case number-in-title "12345678901234567890  51.5      -0.1\n  1\n     0.0\n${peldor_index}   15    0\n" 4 '' none
  peldor_case huge-hour-count 'STATION TEST        51.5      -0.1\n999\n' 66 PELDOR.DAT header
  peldor_case negative-hour-count "STATION TEST        51.5      -0.1\n -9\n\n${peldor_index}   15    0\n" 4 '' none
  peldor_case huge-characteristic "${peldor_good%   17    0\\n}99999    0\n" 66 '' "ref:${peldor_place}${peldor_index}   15    0\n"
  peldor_case flux-without-r12 "${peldor_place} 1995    1\n   $(printf ' -90.0%.0s' $(seq 12))\n   15    0\n" 66 PELDOR.DAT header
  peldor_case cr-only-line-ends "$(printf '%b' "$peldor_good" | tr '\n' '\r')" 4 '' "same:$peldor_good"
  peldor_case crlf-line-ends "$(printf '%b' "$peldor_good" | sed 's/$/\r/')" 4 '' "same:$peldor_good"
  peldor_case nul-in-hour "STATION TEST        51.5      -0.1\n  1\n    \0000.0\n" 255 PELDOR.DAT header
  peldor_case nul-in-title "STATION\000TEST        51.5      -0.1\n  1\n     0.0\n${peldor_index}   15    0\n" 4 '' none
  peldor_case binary-garbage '\377\376\375\r\r\n\000\033' 255 PELDOR.DAT header
  local blanks
  blanks=$(head -c 10000000 /dev/zero | tr '\0' ' ')
  peldor_case ten-mb-line-of-blanks "STATION TEST        51.5      -0.1${blanks}\n${peldor_good#*\\n}" 4 '' "same:$peldor_good"
  unset blanks
  peldor_case ten-mb-line-of-letters "$(head -c 10000000 /dev/zero | tr '\0' 'x')\n" 255 PELDOR.DAT header
  peldor_case coefficient-file-missing "${peldor_place}${peldor_index}   15    3\n    1    0\n" 255 DISKBJAN.KVD \
    "ref:${peldor_place}${peldor_index}   15    0\n"

  new_case input-is-a-directory
  mkdir "$work/PELDOR.DAT"
  run "$PELDOR" 'PELDOR.DAT\nREPORT.TXT\n'
  want_status 255
  want_named PELDOR.DAT
  local target
  for target in report-is-a-directory report-on-full-device; do
    new_case "$target"
    printf '%b' "$peldor_good" >"$work/PELDOR.DAT"
    local answer=REPORT.TXT
    case $target in
      report-is-a-directory) mkdir "$work/REPORT.TXT" ;;
      report-on-full-device) answer=/dev/full ;;
    esac
    run "$PELDOR" "PELDOR.DAT\n$answer\n"
    want_status 255
    want_named "$answer"
  done
}

# ---------------------------------------------------------------- coefficient file cuts
# A file of eight 4-byte records and a full record 9 (characteristic 6 skips
# the eight): cut at each of its first 300 bytes it must fail with the file
# named and the report holding its header, and kvdtool check must find the
# problem. The whole file must work, so that the cut is what fails.
sweep_coefficient_cuts() {
  local file="$seeds/seed-placeholders-then-record-9"
  local input="${korva_grid}${korva_month}    6    0\n"
  new_case whole-file
  printf '%b' "$input" >"$work/KORVA.DAT"
  cp "$file" "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 44
  [ -n "${KVDTOOL:-}" ] && { "$KVDTOOL" check "$work/DISKBJAN.KVD" >/dev/null 2>&1 || fail "kvdtool check refuses the whole file"; }

  local size
  for size in $(seq 0 299); do
    new_case "cut-at-$size"
    printf '%b' "$input" >"$work/KORVA.DAT"
    head -c "$size" "$file" >"$work/DISKBJAN.KVD"
    run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
    want_status 255
    want_named DISKBJAN.KVD
    want_header_only "$KORVA_HEADER"
    if [ -n "${KVDTOOL:-}" ]; then
      "$KVDTOOL" check "$work/DISKBJAN.KVD" >"$work/.check" 2>&1
      local check_status=$?
      [ "$check_status" = 1 ] || [ "$check_status" = 255 ] ||
        fail "kvdtool check of the cut file exits $check_status, want 1 (a problem) or 255 (unreadable)"
      grep -qF DISKBJAN.KVD "$work/.check" || fail "kvdtool check does not name the file"
    fi
    rm -rf "$work"   # 300 folders of nothing new
  done
}

# ---------------------------------------------------------------- tarvonel
# tarvonel_case NAME FILE_TEXT ANSWERS STATUS_REPORT [PRINTER_TEXT]
#   The console must show the status report "STATUS: nn" of the stop, the
#   exit status is 255, and the printer must hold PRINTER_TEXT (when given).
tarvonel_case() {
  local name=$1 text=$2 answers=$3 report=$4 printer=${5-}
  new_case "$name"
  printf '%b' "$text" >"$work/R.LST"
  run "$TARVONEL" "$answers"
  want_status 255
  grep -qaF "STATUS: $report" "$work/.console" || fail "no 'STATUS: $report' report on the console"
  if [ -n "$printer" ]; then
    printf '%b' "$printer" >"$work/.want-printer"
    want_same_file "$work/.want-printer" "$work/.printer" "the printer output"
  fi
}

sweep_tarvonel() {
  local long
  long=$(head -c 10000000 /dev/zero | tr '\0' 'L')
  tarvonel_case missing-file '' 'NONE.LST\n10\n' 19
  tarvonel_case empty-file '' 'R.LST\n10\n' 12
  tarvonel_case ten-mb-line-stop " one\n${long}\n three\n" 'R.LST\n5\nN' 07 '\r\none \r\n'
  tarvonel_case ten-mb-line-go-on " one\n${long}\n three\n" 'R.LST\n5\nY' 12 '\r\none \r\nLLLL\r\nthre\r\n'
  unset long
  tarvonel_case cr-only-line-ends ' one\r two\r' 'R.LST\n4\n' 12 '\r\none\r\ntwo\r\n'
  tarvonel_case nul-bytes ' a\000b\n' 'R.LST\n4\n' 12 '\r\na\000b\r\n'
  tarvonel_case text-record-length-stop ' one\n' 'R.LST\nabc\nN' 06
  tarvonel_case text-record-length-go-on ' one\n' 'R.LST\nab7\nYY' 12 '\r\none   \r\n'
  tarvonel_case huge-record-length ' one\n' 'R.LST\n999\n' 12
  [ "$(wc -c <"$work/.printer")" = $((2 + 998 + 2)) ] || fail "a 999 record length does not print 998 characters"
  tarvonel_case negative-record-length '1one\n two\n' 'R.LST\n-99\n' 12 '\r\f\r\n\r\n'
  tarvonel_case binary-garbage '\377\000\033[2J\r\n\x81' 'R.LST\n3\n' 12
  tarvonel_case name-too-long '' 'ABCDEFGHIJKLMNOPQ.LST\n3\n' 15
  new_case file-is-a-directory
  mkdir "$work/R.LST"
  run "$TARVONEL" 'R.LST\n10\n'
  want_status 255
  grep -qaF "STATUS: 19" "$work/.console" || fail "no 'STATUS: 19' report for a directory"
  new_case printer-on-full-device
  printf ' one\n two\n' >"$work/R.LST"
  (cd "$work" && timeout 60 env PRINTER_DEVICE=/dev/full "$TARVONEL" <<<$'R.LST\n4' >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 255
  want_named lst
}

# ---------------------------------------------------------------- kvdtool
kvd() {  # kvd ARGUMENTS...: kvdtool in the case folder, no standard input
  (cd "$work" && timeout 60 "$KVDTOOL" "$@" >"$work/.console" 2>"$work/.stderr" </dev/null)
  status=$?
}

sweep_kvdtool() {
  local good_text
  new_case unpack-good
  cp "$seeds/seed-nine-maps" "$work/DISKBJAN.KVD"
  "$KVDTOOL" unpack "$work/DISKBJAN.KVD" --out "$work/good.txt" || fail "unpack of a good file failed"
  good_text="$work/good.txt"

  local cut
  for cut in 100 5000 30000; do
    new_case "pack-text-cut-at-$cut"
    head -c "$cut" "$good_text" >"$work/cut.txt"
    kvd pack cut.txt --out OUT.KVD
    want_status 255
    want_named cut.txt
    [ ! -e "$work/OUT.KVD" ] || fail "a refused text left a file"
  done
  new_case pack-huge-raw-count
  printf 'kvdtext 1\nrecord 1\nraw 2000000000\n00\n' >"$work/t.txt"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named t.txt
  new_case pack-text-with-nul
  printf 'kvdtext 1\nrecord 1\nraw 1\n0\0000\nend\n' >"$work/t.txt"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named t.txt
  # A target that is not a plain file must not be replaced by one. (Safe
  # stand-ins for a device: a pipe, and a link to /dev/full, in the case
  # folder; should the fault come back, only they are replaced.)
  new_case pack-onto-a-pipe
  printf 'kvdtext 1\nrecord 1\nraw 0\nend\n' >"$work/t.txt"
  mkfifo "$work/OUT.KVD"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named OUT.KVD
  [ -p "$work/OUT.KVD" ] || fail "the pipe was replaced by a file"
  new_case pack-through-link-to-full-device
  printf 'kvdtext 1\nrecord 1\nraw 0\nend\n' >"$work/t.txt"
  ln -s /dev/full "$work/OUT.KVD"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named OUT.KVD
  [ -L "$work/OUT.KVD" ] || fail "the link to the device was replaced by a file"
  new_case unpack-cut-file
  head -c 3000 "$seeds/seed-nine-maps" >"$work/DISKBJAN.KVD"
  kvd unpack DISKBJAN.KVD
  [ "$status" = 255 ] || [ "$status" = 1 ] || fail "unpack of a cut file exits $status"
  want_named DISKBJAN.KVD
  new_case check-a-directory
  mkdir "$work/DISKBJAN.KVD"
  kvd check DISKBJAN.KVD
  [ "$status" = 255 ] || [ "$status" = 1 ] || fail "check of a directory exits $status"
  want_named DISKBJAN.KVD
  new_case build-from-empty-files
  mkdir -p "$work/its" "$work/out"
  for m in 01 02 03 04 05 06 07 08 09 10 11 12; do : >"$work/its/COEFF$m.ASC"; done
  : >"$work/its/FOF2CCIR.ASC"
  kvd build --from-its its --out out
  want_status 255
  want_message ".ASC"
  [ -z "$(ls -A "$work/out")" ] || fail "a failed build left files in the output folder"
  new_case build-from-a-file
  printf 'x' >"$work/its"
  kvd build --from-its its --out out
  want_status 255
  want_named its
}

# ---------------------------------------------------------------- ionpoint
sweep_ionpoint() {
  mkdir -p "$work_root/$group"
  new_case hostile-lines
  cp "$seeds/seed-nine-maps" "$work/DISKBJAN.KVD"
  {
    printf '15 3 12 45 10 100 0\n'
    printf 'abc 3 12 45 10 100 0\n'
    printf '15 99999999999 12 45 10 100 0\n'
    printf '15 3 12 45 10 1e39 0\n'
    printf '15 3 1\0002 45 10 100 0\n'
    head -c 10000000 /dev/zero | tr '\0' '7'
    printf '\n15 3 12 45 10 100 0\r17 3 12 45 10 100 0\r\n'
    printf '1 1 12 45 10 100 0\n'
    printf '17 3 12 45 10 100 0\n'
  } >"$work/points.txt"
  (cd "$work" && timeout 60 "$IONPOINT" --coeff-dir . - <points.txt >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 1
  local lines errors
  lines=$(wc -l <"$work/.console")
  [ "$lines" = 9 ] || fail "$lines output lines for 9 points"
  errors=$(grep -c '^ERROR: line ' "$work/.console")
  [ "$errors" = 6 ] || fail "$errors ERROR lines, want 6 (lines 2-7)"
  sed -n '1p;8p;9p' "$work/.console" | grep -q ERROR && fail "a good point lost among the bad ones"
  grep -q '^ERROR: line 4: ' "$work/.console" || fail "the 1e39 line is not reported as line 4"

  new_case cut-coefficient-file
  head -c 200 "$seeds/seed-nine-maps" >"$work/DISKBJAN.KVD"
  printf '1 1 12 45 10 100 0\n15 1 12 45 10 100 0\n' >"$work/points.txt"
  (cd "$work" && timeout 60 "$IONPOINT" --coeff-dir . - <points.txt >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 1
  grep -q '^ERROR: line 1: .*DISKBJAN.KVD' "$work/.console" || fail "the cut file is not named on line 1"
  [ "$(sed -n 2p "$work/.console" | grep -c ERROR)" = 0 ] || fail "the point after the cut file was lost"
  new_case coefficient-folder-is-a-file
  printf 'x' >"$work/notdir"
  (cd "$work" && timeout 60 "$IONPOINT" --coeff-dir notdir 1 1 12 45 10 100 0 >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 1
  grep -q 'DISKBJAN.KVD' "$work/.console" || fail "the coefficient file is not named"
}

# ---------------------------------------------------------------- main
case $group in
  korva) program=${KORVA:-} ;;
  peldor) program=${PELDOR:-} ;;
  coefficient_cuts) program=${KORVA:-} ;;
  tarvonel) program=${TARVONEL:-} ;;
  kvdtool) program=${KVDTOOL:-} ;;
  ionpoint) program=${IONPOINT:-} ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "the program of group $group is not built; skipped"
  exit 77
fi
"sweep_$group"
echo "$group: $cases cases, $failures failures"
[ "$failures" = 0 ]
