#!/usr/bin/env bash
# One case of the bad-input sweep: a real program on a hostile input, checked
# for the exit status, that the message names the file (or, for tarvonel,
# shows the status report of the failing read), and that the report holds
# every record written before the failure.
#
#   sweep.sh WORK_ROOT GROUP CASE [ARGUMENT]
#
# runs the function GROUP.CASE below (tests/badinput/CMakeLists.txt makes one
# test of each, with a line on what it guards). The programs come from the
# environment: KORVA, PELDOR, TARVONEL, KVDTOOL, IONPOINT. COEFF_SEEDS is the
# folder of the synthetic coefficient files of the fuzz corpus (made-up maps,
# no published data).
#
# Exit status of the report programs: 255 an input/output failure, 66 a
# rejected request, 44 (korva) and 4 (peldor) a normal end. tarvonel ends
# every run with 255 after its status report (12 = the whole file printed).
set -u
work_root=$1
group=$2
name=$3
argument=${4-}
here=$(cd "$(dirname "$0")" && pwd)
seeds=${COEFF_SEEDS:-$here/../fuzz/corpus/coefficient_file}
export SOURCE_DATE_EPOCH=762868800   # 5 March 1994: reports can be compared byte for byte

failures=0
case_name="$group.$name${argument:+-$argument}"
fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# ---------------------------------------------------------------- running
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

# Ten million bytes of one character, for the endless-line cases.
ten_mb_of() { head -c 10000000 /dev/zero | tr '\0' "$1"; }

# ---------------------------------------------------------------- report programs
KORVA_HEADER='1            DATE OF RUN PROGRAM TIRPA-KORVA NARVE DISK SET B     5/ 3/94\r\n                 MAX. SUNSPOT NO.=150.0 FOR foF2 (NARVE REC. 434)\r\n'
PELDOR_HEADER='1            DATE OF RUN PROGRAM TIRPA-PELDOR NARVE DISK SET B       5/ 3/94\r\n                    MAX. SUNSPOT NO.=150.0 FOR FOF2 (NARVE REC. 434)\r\n'

# Where the report of the run is: a run that failed (255) leaves nothing
# under REPORT.TXT (an older one stays as it was) and keeps what it wrote in
# REPORT.TXT.partial, which its message names.
report_of_run() {
  if [ "$status" = 255 ]; then echo "$work/REPORT.TXT.partial"; else echo "$work/REPORT.TXT"; fi
}

want_no_torn_report() {
  [ "$status" = 255 ] || return 0
  [ -e "$work/REPORT.TXT" ] && fail "a failed run left REPORT.TXT under its final name"
  [ -e "$work/REPORT.TXT.partial" ] && want_message "REPORT.TXT.partial"
  return 0
}

want_header_only() {  # HEADER_TEXT
  printf '%b' "$1" >"$work/.want-report"
  want_same_file "$work/.want-report" "$(report_of_run)" "the report"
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

# Checks the report a run left against REPORT: header (only the run header),
# ref:TEXT (the report of the good input TEXT up to its closing record),
# same:TEXT (the whole report of TEXT), none (not checked: the report is not
# reached or not a disk file).
want_report() {  # PROGRAM INPUT_NAME HEADER REPORT [COEFF]
  want_no_torn_report
  case $4 in
    header) want_header_only "$3" ;;
    ref:*) want_report_before_failure "$(reference_report "$1" "$2" "${4#ref:}" "${5:-}")" "$(report_of_run)" ;;
    same:*) want_same_file "$(reference_report "$1" "$2" "${4#same:}" "${5:-}")" "$(report_of_run)" "the report" ;;
    none) ;;
  esac
}

korva_grid='    2    3\n      60.0     -30.0\n       0.0      90.0     -90.0\n   12   12    1\n'
korva_month='    1 1994     100.0       0.0\n'
korva_good="${korva_grid}${korva_month}   15    3\n   17    0\n"
korva_maps="$seeds/seed-nine-maps"

# korva_case INPUT_TEXT STATUS NAMED REPORT [COEFF] (REPORT as for want_report)
korva_case() {
  local input=$1 want=$2 named=$3 report=$4 coeff=${5:-}
  printf '%b' "$input" >"$work/KORVA.DAT"
  [ -n "$coeff" ] && cp "$coeff" "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status "$want"
  [ -n "$named" ] && want_named "$named"
  want_short_message
  want_report "$KORVA" KORVA.DAT "$KORVA_HEADER" "$report" "$coeff"
}

korva.empty-file() { korva_case '' 255 KORVA.DAT header; }
korva.cut-in-latitudes() { korva_case '    2    3\n      60.0     -30.0\n' 255 KORVA.DAT header; }
korva.cut-after-grid() { korva_case "$korva_grid" 255 KORVA.DAT header; }
korva.cut-before-next-request() {
  korva_case "${korva_grid}${korva_month}   15    3\n" 255 KORVA.DAT "ref:${korva_grid}${korva_month}   15    0\n"
}
korva.cut-before-next-grid() {
  korva_case "${korva_grid}${korva_month}   15    1\n    1" 255 KORVA.DAT "ref:${korva_grid}${korva_month}   15    0\n"
}
korva.text-in-count() {
  korva_case '  abc    1\n       0.0\n       0.0\n   12   12    1\n' 255 KORVA.DAT header
  want_message "is not a number"
}
korva.text-in-characteristic() {
  korva_case "${korva_grid}${korva_month}   15    3\n  foE    0\n" 255 KORVA.DAT "ref:${korva_grid}${korva_month}   15    0\n"
}
korva.number-in-year-text() { korva_case "${korva_grid}    1 9999     100.0       0.0\n   15    0\n" 44 '' none; }
korva.sign-alone-in-hour() {
  korva_case "${korva_grid%   12   12    1\\n}    -   12    1\n${korva_month}   15    0\n" 255 KORVA.DAT header
}
korva.huge-latitude-count() { korva_case '99999    1\n' 66 KORVA.DAT header; }
korva.huge-longitude-count() { korva_case '    1 9999\n' 66 KORVA.DAT header; }
korva.latitude-beyond-float-range() { korva_case '    1    1\n     1e39\n       0.0\n   12   12    1\n' 255 KORVA.DAT header; }
korva.huge-month() { korva_case "${korva_grid}99999 1994     100.0       0.0\n   15    0\n" 66 KORVA.DAT header; }
korva.negative-counts() { korva_case "   -5-99999\n\n\n   12   12    1\n${korva_month}   15    0\n" 44 '' none; }
korva.zero-hour-step() {
  korva_case "${korva_grid%   12   12    1\\n}    0   23    0\n${korva_month}   15    0\n" 66 KORVA.DAT header
}
korva.cr-only-line-ends() { korva_case "$(printf '%b' "$korva_good" | tr '\n' '\r')" 44 '' "same:$korva_good"; }
korva.crlf-line-ends() { korva_case "$(printf '%b' "$korva_good" | sed 's/$/\r/')" 44 '' "same:$korva_good"; }
korva.nul-in-number() {
  korva_case '    2\0000    3\n' 255 KORVA.DAT header
  want_message '\x00'
}
korva.nul-in-year-text() { korva_case "${korva_grid}    1 19\00004     100.0       0.0\n   15    0\n" 44 '' none; }
korva.binary-garbage() { korva_case '\001\377\376KVD\033[2J\r\n\000\000\t\t\x82\x81' 255 KORVA.DAT header; }
korva.ten-mb-line-of-blanks() { korva_case "    2    3$(ten_mb_of ' ')\n${korva_good#*\\n}" 44 '' "same:$korva_good"; }
korva.ten-mb-line-of-letters() { korva_case "$(ten_mb_of x)\n" 255 KORVA.DAT header; }
korva.coefficient-file-missing() {
  # Another month's file makes the working directory the folder of the run,
  # and January is missing from it.
  : >"$work/DISKBFEB.KVD"
  korva_case "${korva_grid}${korva_month}   15    3\n    1    0\n" 255 DISKBJAN.KVD "ref:${korva_grid}${korva_month}   15    0\n"
}
korva.coefficient-file-is-a-directory() {
  printf '%b' "${korva_grid}${korva_month}   15    3\n    1    0\n" >"$work/KORVA.DAT"
  mkdir "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 255
  want_named DISKBJAN.KVD
  want_report "$KORVA" KORVA.DAT "$KORVA_HEADER" "ref:${korva_grid}${korva_month}   15    0\n"
}
korva.maps-then-rejected-characteristic() {
  korva_case "${korva_grid}${korva_month}    1    3\n    8    0\n" 66 '' "ref:${korva_grid}${korva_month}    1    0\n" "$korva_maps"
}

# korva_dialogue ANSWERS: the good input, the dialogue answered with ANSWERS.
korva_dialogue() {
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  run "$KORVA" "$1"
}
korva.dialogue-ends-before-the-answers() {
  korva_dialogue ''
  want_status 255
  want_named "the console"
}
korva.dialogue-ten-mb-answer() {
  korva_dialogue "$(ten_mb_of K)\nREPORT.TXT\n"
  want_status 255
  want_named KKKKKKKKKKKK
  want_short_message
}
korva.dialogue-nul-in-answer() {
  korva_dialogue 'KORVA.DAT\nREP\0000RT.TXT\n'
  want_status 255
  want_message "REP\\x00RT.TXT: the name holds a NUL"
}

korva.input-is-a-directory() {
  mkdir "$work/KORVA.DAT"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 255
  want_named KORVA.DAT
  [ ! -e "$work/REPORT.TXT" ] || fail "the report was opened after the input failed"
}

# korva_report_fails ANSWER: the good input, the report answered with ANSWER,
# which cannot be written.
korva_report_fails() {
  korva_dialogue "KORVA.DAT\n$1\n"
  want_status 255
  want_named "$1"
}
korva.report-is-a-directory() { mkdir "$work/REPORT.TXT"; korva_report_fails REPORT.TXT; }
korva.report-in-missing-folder() { korva_report_fails NODIR/R.TXT; }
korva.report-on-full-device() { korva_report_fails /dev/full; }
korva.report-through-link-to-full-device() { ln -s /dev/full "$work/REPORT.TXT"; korva_report_fails REPORT.TXT; }
korva.printer-on-full-device() {
  printf '%b' "$korva_good" >"$work/KORVA.DAT"
  (cd "$work" && timeout 60 env PRINTER_DEVICE=/dev/full "$KORVA" <<<$'\n\n' >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 255
  want_message printer
}

peldor_place='STATION TEST        51.5      -0.1\n  3\n     0.0  12.0  23.5\n'
peldor_index=" 1995    0\n   $(printf '  50.0%.0s' $(seq 12))\n"
peldor_good="${peldor_place}${peldor_index}   15    3\n   17    0\n"

# peldor_case INPUT_TEXT STATUS NAMED REPORT (REPORT as for want_report)
peldor_case() {
  local input=$1 want=$2 named=$3 report=$4
  printf '%b' "$input" >"$work/PELDOR.DAT"
  run "$PELDOR" 'PELDOR.DAT\nREPORT.TXT\n'
  want_status "$want"
  [ -n "$named" ] && want_named "$named"
  want_short_message
  want_report "$PELDOR" PELDOR.DAT "$PELDOR_HEADER" "$report"
}

peldor.empty-file() { peldor_case '' 255 PELDOR.DAT header; }
peldor.cut-in-hours() { peldor_case 'STATION TEST        51.5      -0.1\n 13\n     0.0  12.0  23.5\n' 255 PELDOR.DAT header; }
peldor.cut-after-place() { peldor_case "$peldor_place" 255 PELDOR.DAT header; }
peldor.cut-before-values() { peldor_case "${peldor_place} 1995    0\n" 255 PELDOR.DAT header; }
peldor.cut-before-next-request() {
  peldor_case "${peldor_place}${peldor_index}   15    3\n" 255 PELDOR.DAT "ref:${peldor_place}${peldor_index}   15    0\n"
}
peldor.cut-before-next-place() {
  peldor_case "${peldor_place}${peldor_index}   15    1\n" 255 PELDOR.DAT "ref:${peldor_place}${peldor_index}   15    0\n"
}
peldor.text-in-hour-count() {
  peldor_case 'STATION TEST        51.5      -0.1\nabc\n' 255 PELDOR.DAT header
  want_message "is not a number"
}
peldor.text-in-latitude() { peldor_case 'STATION TEST        north     -0.1\n' 255 PELDOR.DAT header; }
peldor.text-in-index-value() { peldor_case "${peldor_place} 1995    0\n     high\n" 255 PELDOR.DAT header; }
peldor.number-in-title() {
  peldor_case "12345678901234567890  51.5      -0.1\n  1\n     0.0\n${peldor_index}   15    0\n" 4 '' none
}
peldor.huge-hour-count() { peldor_case 'STATION TEST        51.5      -0.1\n999\n' 66 PELDOR.DAT header; }
peldor.negative-hour-count() { peldor_case "STATION TEST        51.5      -0.1\n -9\n\n${peldor_index}   15    0\n" 4 '' none; }
peldor.huge-characteristic() {
  peldor_case "${peldor_good%   17    0\\n}99999    0\n" 66 '' "ref:${peldor_place}${peldor_index}   15    0\n"
}
peldor.flux-without-r12() {
  peldor_case "${peldor_place} 1995    1\n   $(printf ' -90.0%.0s' $(seq 12))\n   15    0\n" 66 PELDOR.DAT header
}
peldor.cr-only-line-ends() { peldor_case "$(printf '%b' "$peldor_good" | tr '\n' '\r')" 4 '' "same:$peldor_good"; }
peldor.crlf-line-ends() { peldor_case "$(printf '%b' "$peldor_good" | sed 's/$/\r/')" 4 '' "same:$peldor_good"; }
peldor.nul-in-hour() { peldor_case "STATION TEST        51.5      -0.1\n  1\n    \0000.0\n" 255 PELDOR.DAT header; }
peldor.nul-in-title() {
  peldor_case "STATION\000TEST        51.5      -0.1\n  1\n     0.0\n${peldor_index}   15    0\n" 4 '' none
}
peldor.binary-garbage() { peldor_case '\377\376\375\r\r\n\000\033' 255 PELDOR.DAT header; }
peldor.ten-mb-line-of-blanks() {
  peldor_case "STATION TEST        51.5      -0.1$(ten_mb_of ' ')\n${peldor_good#*\\n}" 4 '' "same:$peldor_good"
}
peldor.ten-mb-line-of-letters() { peldor_case "$(ten_mb_of x)\n" 255 PELDOR.DAT header; }
peldor.coefficient-file-missing() {
  # Another month's file makes the working directory the folder of the run,
  # and January is missing from it.
  : >"$work/DISKBFEB.KVD"
  peldor_case "${peldor_place}${peldor_index}   15    3\n    1    0\n" 255 DISKBJAN.KVD "ref:${peldor_place}${peldor_index}   15    0\n"
}
peldor.input-is-a-directory() {
  mkdir "$work/PELDOR.DAT"
  run "$PELDOR" 'PELDOR.DAT\nREPORT.TXT\n'
  want_status 255
  want_named PELDOR.DAT
}

# peldor_report_fails ANSWER: the good input, the report answered with
# ANSWER, which cannot be written.
peldor_report_fails() {
  printf '%b' "$peldor_good" >"$work/PELDOR.DAT"
  run "$PELDOR" "PELDOR.DAT\n$1\n"
  want_status 255
  want_named "$1"
}
peldor.report-is-a-directory() { mkdir "$work/REPORT.TXT"; peldor_report_fails REPORT.TXT; }
peldor.report-on-full-device() { peldor_report_fails /dev/full; }

# ---------------------------------------------------------------- coefficient file cuts
# A file of eight 4-byte records and a full record 9 (characteristic 6 skips
# the eight). The whole file must work, so that a cut is what fails.
cut_file="$seeds/seed-placeholders-then-record-9"
cut_input="${korva_grid}${korva_month}    6    0\n"

coefficient_cuts.whole-file() {
  printf '%b' "$cut_input" >"$work/KORVA.DAT"
  cp "$cut_file" "$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 44
  "$KVDTOOL" check "$work/DISKBJAN.KVD" >/dev/null 2>&1 || fail "kvdtool check refuses the whole file"
}

# cut_at SIZE: the file cut after SIZE bytes must fail with the file named
# and the report holding its header, and kvdtool check must find the problem.
cut_at() {
  printf '%b' "$cut_input" >"$work/KORVA.DAT"
  head -c "$1" "$cut_file" >"$work/DISKBJAN.KVD"
  run "$KORVA" 'KORVA.DAT\nREPORT.TXT\n'
  want_status 255
  want_named DISKBJAN.KVD
  want_header_only "$KORVA_HEADER"
  "$KVDTOOL" check "$work/DISKBJAN.KVD" >"$work/.check" 2>&1
  local check_status=$?
  [ "$check_status" = 1 ] || [ "$check_status" = 255 ] ||
    fail "kvdtool check of the cut file exits $check_status, want 1 (a problem) or 255 (unreadable)"
  grep -qF DISKBJAN.KVD "$work/.check" || fail "kvdtool check does not name the file"
}

# cut_lane ROOT FIRST STEP: cut_at the sizes FIRST, FIRST + STEP, .. below
# 300, each in ROOT/cut-at-SIZE, each failure named coefficient_cuts.cut-at-SIZE;
# the folders of the sizes that pass are removed (300 folders of nothing
# new). The failing sizes go to ROOT/.failed-FIRST.
cut_lane() {
  local size before failed=""
  for ((size = $2; size < 300; size += $3)); do
    work="$1/cut-at-$size"
    case_name="coefficient_cuts.cut-at-$size"
    mkdir -p "$work"
    before=$failures
    cut_at "$size"
    if [ "$failures" = "$before" ]; then rm -rf "$work"; else failed+=" $size"; fi
  done
  echo "$failed" >"$1/.failed-$2"
}

# coefficient_cuts.cut-at-every-size: every size 0..299, in two lanes at
# once (as fast on two cores as a test per size was).
coefficient_cuts.cut-at-every-size() {
  local root=$work failed
  cut_lane "$root" 0 2 &
  cut_lane "$root" 1 2 &
  wait
  failed=$(cat "$root/.failed-0" "$root/.failed-1" 2>/dev/null | tr ' ' '\n' | grep . | sort -n | tr '\n' ' ')
  [ -f "$root/.failed-0" ] && [ -f "$root/.failed-1" ] || fail "a lane of the cuts ended early"
  [ -z "$failed" ] || fail "the cuts at sizes ${failed% } failed (their folders are in $root)"
}

# ---------------------------------------------------------------- tarvonel
# tarvonel_case FILE_TEXT ANSWERS STATUS_REPORT [PRINTER_TEXT]
#   The console must show the status report "STATUS: nn" of the stop, the
#   exit status is 255, and the printer must hold PRINTER_TEXT (when given).
tarvonel_case() {
  local text=$1 answers=$2 report=$3 printer=${4-}
  printf '%b' "$text" >"$work/R.LST"
  run "$TARVONEL" "$answers"
  want_status 255
  grep -qaF "STATUS: $report" "$work/.console" || fail "no 'STATUS: $report' report on the console"
  if [ -n "$printer" ]; then
    printf '%b' "$printer" >"$work/.want-printer"
    want_same_file "$work/.want-printer" "$work/.printer" "the printer output"
  fi
}

tarvonel.missing-file() { tarvonel_case '' 'NONE.LST\n10\n' 19; }
tarvonel.empty-file() { tarvonel_case '' 'R.LST\n10\n' 12; }
tarvonel.ten-mb-line-stop() { tarvonel_case " one\n$(ten_mb_of L)\n three\n" 'R.LST\n5\nN' 07 '\r\none \r\n'; }
tarvonel.ten-mb-line-go-on() {
  tarvonel_case " one\n$(ten_mb_of L)\n three\n" 'R.LST\n5\nY' 12 '\r\none \r\nLLLL\r\nthre\r\n'
}
tarvonel.cr-only-line-ends() { tarvonel_case ' one\r two\r' 'R.LST\n4\n' 12 '\r\none\r\ntwo\r\n'; }
tarvonel.nul-bytes() { tarvonel_case ' a\000b\n' 'R.LST\n4\n' 12 '\r\na\000b\r\n'; }
tarvonel.text-record-length-stop() { tarvonel_case ' one\n' 'R.LST\nabc\nN' 06; }
tarvonel.text-record-length-go-on() { tarvonel_case ' one\n' 'R.LST\nab7\nYY' 12 '\r\none   \r\n'; }
tarvonel.huge-record-length() {
  tarvonel_case ' one\n' 'R.LST\n999\n' 12
  [ "$(wc -c <"$work/.printer")" = $((2 + 998 + 2)) ] || fail "a 999 record length does not print 998 characters"
}
tarvonel.negative-record-length() { tarvonel_case '1one\n two\n' 'R.LST\n-99\n' 12 '\r\f\r\n\r\n'; }
tarvonel.binary-garbage() { tarvonel_case '\377\000\033[2J\r\n\x81' 'R.LST\n3\n' 12; }
tarvonel.name-too-long() { tarvonel_case '' 'ABCDEFGHIJKLMNOPQ.LST\n3\n' 15; }
tarvonel.file-is-a-directory() {
  mkdir "$work/R.LST"
  run "$TARVONEL" 'R.LST\n10\n'
  want_status 255
  grep -qaF "STATUS: 19" "$work/.console" || fail "no 'STATUS: 19' report for a directory"
}
tarvonel.printer-on-full-device() {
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

# The text form of the nine-map file, as kvdtool unpack writes it, in good.txt.
unpack_good() {
  cp "$korva_maps" "$work/DISKBJAN.KVD"
  "$KVDTOOL" unpack "$work/DISKBJAN.KVD" --out "$work/good.txt" || fail "unpack of a good file failed"
}

kvdtool.unpack-good() { unpack_good; }
# kvdtool.pack-text-cut-at SIZE: the text form cut after SIZE bytes.
kvdtool.pack-text-cut-at() {
  unpack_good
  head -c "$1" "$work/good.txt" >"$work/cut.txt"
  kvd pack cut.txt --out OUT.KVD
  want_status 255
  want_named cut.txt
  [ ! -e "$work/OUT.KVD" ] || fail "a refused text left a file"
}
kvdtool.pack-huge-raw-count() {
  printf 'kvdtext 1\nrecord 1\nraw 2000000000\n00\n' >"$work/t.txt"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named t.txt
}
kvdtool.pack-text-with-nul() {
  printf 'kvdtext 1\nrecord 1\nraw 1\n0\0000\nend\n' >"$work/t.txt"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named t.txt
}
# A target that is not a plain file must not be replaced by one. (Safe
# stand-ins for a device: a pipe, and a link to /dev/full, in the case
# folder; should the fault come back, only they are replaced.)
kvdtool.pack-onto-a-pipe() {
  printf 'kvdtext 1\nrecord 1\nraw 0\nend\n' >"$work/t.txt"
  mkfifo "$work/OUT.KVD"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named OUT.KVD
  [ -p "$work/OUT.KVD" ] || fail "the pipe was replaced by a file"
}
kvdtool.pack-through-link-to-full-device() {
  printf 'kvdtext 1\nrecord 1\nraw 0\nend\n' >"$work/t.txt"
  ln -s /dev/full "$work/OUT.KVD"
  kvd pack t.txt --out OUT.KVD
  want_status 255
  want_named OUT.KVD
  [ -L "$work/OUT.KVD" ] || fail "the link to the device was replaced by a file"
}
kvdtool.unpack-cut-file() {
  head -c 3000 "$korva_maps" >"$work/DISKBJAN.KVD"
  kvd unpack DISKBJAN.KVD
  [ "$status" = 255 ] || [ "$status" = 1 ] || fail "unpack of a cut file exits $status"
  want_named DISKBJAN.KVD
}
kvdtool.check-a-directory() {
  mkdir "$work/DISKBJAN.KVD"
  kvd check DISKBJAN.KVD
  [ "$status" = 255 ] || [ "$status" = 1 ] || fail "check of a directory exits $status"
  want_named DISKBJAN.KVD
}
kvdtool.build-from-empty-files() {
  mkdir -p "$work/its" "$work/out"
  local m
  for m in 01 02 03 04 05 06 07 08 09 10 11 12; do : >"$work/its/COEFF$m.ASC"; done
  : >"$work/its/FOF2CCIR.ASC"
  kvd build --from-its its --out out
  want_status 255
  want_message ".ASC"
  [ -z "$(ls -A "$work/out")" ] || fail "a failed build left files in the output folder"
}
kvdtool.build-from-a-file() {
  printf 'x' >"$work/its"
  kvd build --from-its its --out out
  want_status 255
  want_named its
}

# ---------------------------------------------------------------- ionpoint
ionpoint.hostile-lines() {
  cp "$korva_maps" "$work/DISKBJAN.KVD"
  {
    printf '15 3 12 45 10 100 0\n'
    printf 'abc 3 12 45 10 100 0\n'
    printf '15 99999999999 12 45 10 100 0\n'
    printf '15 3 12 45 10 1e39 0\n'
    printf '15 3 1\0002 45 10 100 0\n'
    ten_mb_of 7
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
}
ionpoint.cut-coefficient-file() {
  head -c 200 "$korva_maps" >"$work/DISKBJAN.KVD"
  printf '1 1 12 45 10 100 0\n15 1 12 45 10 100 0\n' >"$work/points.txt"
  (cd "$work" && timeout 60 "$IONPOINT" --coeff-dir . - <points.txt >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 1
  grep -q '^ERROR: line 1: .*DISKBJAN.KVD' "$work/.console" || fail "the cut file is not named on line 1"
  [ "$(sed -n 2p "$work/.console" | grep -c ERROR)" = 0 ] || fail "the point after the cut file was lost"
}
ionpoint.coefficient-folder-is-a-file() {
  printf 'x' >"$work/notdir"
  (cd "$work" && timeout 60 "$IONPOINT" --coeff-dir notdir 1 1 12 45 10 100 0 >"$work/.console" 2>"$work/.stderr")
  status=$?
  want_status 2
  grep -q 'coefficient folder notdir: cannot open the folder: it is not a directory' "$work/.stderr" ||
    fail "the coefficient folder is not named"
  if [ -s "$work/.console" ]; then fail "a point was answered"; fi
}

# ---------------------------------------------------------------- main
if ! declare -F "$group.$name" >/dev/null; then
  echo "no case $group.$name in $0"
  exit 2
fi
work="$work_root/$group/$name${argument:+-$argument}"
rm -rf "$work"
mkdir -p "$work"
"$group.$name" ${argument:+"$argument"}
[ "$failures" = 0 ] && echo "ok [$case_name]"
[ "$failures" = 0 ]
