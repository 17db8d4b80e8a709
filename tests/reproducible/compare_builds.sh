#!/usr/bin/env bash
# Runs the same inputs with several builds of the suite and compares, byte for
# byte, everything each build writes with what the first build wrote.
#
#   compare_builds.sh OUT_DIR NAME=BUILD_DIR NAME=BUILD_DIR...
#
# The inputs:
#   - every korva and peldor program case (tests/korva/cases/*,
#     tests/peldor/cases/*), run by tests/support/run_case.sh as ctest runs
#     them: dialogue on standard input, run date fixed by SOURCE_DATE_EPOCH,
#     the printer written to a file;
#   - every example under examples/, answered once with the console ("CON")
#     and once with a disk file as report;
#   - POINTS point queries (20,000 by default) through "ionpoint -": random
#     characteristic, month, time, place and solar index from a fixed seed
#     (SEED, 1994 by default), so every run asks the same questions;
#   - PATHS circuits (200 by default) through ionpath: random transmitter,
#     receiver, month, R12 or flux and short or long path from the same
#     generator, each with --detail, --csv and --json.
# Compared for each run: the exit status, the console bytes, standard error,
# the printer bytes and every file left in the working directory. Whether a
# run matches the case's expected files is what ctest checks; here the builds
# are only compared with each other.
#
# The first build is the reference. Its test fixtures write the monthly
# coefficient files from the public data sets (kvdtool, exactly as the tests
# do) and the synthetic sets of the program cases; every build reads those same
# files. The other builds need only korva, peldor, ionpoint and ionpath. A build whose
# CMakeCache.txt holds a CMAKE_CROSSCOMPILING_EMULATOR (the aarch64 cross
# build: qemu-user) runs its programs through that command.
#
# The WebAssembly build (emscripten's toolchain in its CMakeCache.txt) has
# ionpoint alone, tools/ionpoint/ionpoint.js run by Node (its emulator): it
# joins the point queries and leaves the program cases, examples and circuits
# out.
#
# Every difference is reported with the input (case, example or point), the
# file, the first differing line of both builds and how many lines differ;
# any difference ends the script with status 1. JOBS builds run at a time
# (default: the number of processors).
set -uo pipefail

usage() {
  echo "usage: compare_builds.sh OUT_DIR NAME=BUILD_DIR NAME=BUILD_DIR..." >&2
  exit 2
}
fatal() {
  echo "compare_builds.sh: $*" >&2
  exit 2
}

[ $# -ge 3 ] || usage
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
shift
mkdir -p "$out" || fatal "creating the output folder $out: cannot create it"
out=$(cd "$out" && pwd)
points=${POINTS:-20000}
paths=${PATHS:-200}
seed=${SEED:-1994}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
run_date=762868800 # 5 March 1994, 12:00 UTC, as run_case.sh sets it

names=()
declare -A build_dir points_only
for spec in "$@"; do
  case $spec in *=*) ;; *) usage ;; esac
  name=${spec%%=*}
  dir=${spec#*=}
  [ -n "$name" ] && [ -d "$dir" ] || fatal "build $spec: the build folder $dir does not exist"
  names+=("$name")
  build_dir[$name]=$(cd "$dir" && pwd)
  points_only[$name]=0
  grep -qs '^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*Emscripten' "$dir/CMakeCache.txt" && points_only[$name]=1
done
[ "${points_only[${names[0]}]}" -eq 0 ] || fatal "build ${names[0]}: the reference build must have every program"
reference=${names[0]}

# One folder of launchers per build: bin/NAME/{korva,peldor,ionpoint,ionpath}, each
# starting the build's program, through its emulator when it has one.
for name in "${names[@]}"; do
  dir=${build_dir[$name]}
  emulator=$(sed -n 's/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null)
  bin="$out/bin/$name"
  mkdir -p "$bin"
  programs=(korva/korva peldor/peldor tools/ionpoint/ionpoint tools/ionpath/ionpath)
  [ "${points_only[$name]}" -eq 1 ] && programs=(tools/ionpoint/ionpoint.js)
  for program in "${programs[@]}"; do
    if [ "${points_only[$name]}" -eq 1 ]; then
      [ -f "$dir/$program" ] || fatal "build $name: $dir/$program is missing (not built)"
      [ -n "$emulator" ] || fatal "build $name: its CMakeCache.txt names no emulator (Node) to run $program"
    else
      [ -x "$dir/$program" ] || fatal "build $name: $dir/$program is missing (not built)"
    fi
    launcher="$bin/$(basename "$program" .js)"
    {
      echo '#!/bin/sh'
      printf 'exec'
      [ -n "$emulator" ] && printf ' %q' ${emulator//;/ }
      printf ' %q "$@"\n' "$dir/$program"
    } >"$launcher"
    chmod +x "$launcher"
  done
done

# The coefficient files, written by the reference build's test fixtures.
ref_dir=${build_dir[$reference]}
ctest --test-dir "$ref_dir" -R '^(coeff_files\.build|coeff_set\..+)$' >"$out/fixtures.log" 2>&1 ||
  fatal "writing the coefficient files with the fixtures of $ref_dir: ctest failed (see $out/fixtures.log)"
coeff_dir=$(sed -n 's/^IONO_COEFF_DIR:[A-Z]*=//p' "$ref_dir/CMakeCache.txt")
synthetic_root="$ref_dir/synthetic"
ls "$coeff_dir"/DISKB*.KVD >/dev/null 2>&1 ||
  fatal "coefficient files in $coeff_dir: none were written (see $out/fixtures.log)"

# The runs, one line each: GROUP PROGRAM CASE_DIR COEFF_DIR.
runs="$out/runs.txt"
: >"$runs"
for program in korva peldor; do
  for case_dir in "$root/tests/$program/cases"/*/; do
    case_dir=${case_dir%/}
    [ -f "$case_dir/expect/status" ] || continue
    case_coeff=$coeff_dir
    if [ -f "$case_dir/synthetic" ]; then
      case_coeff="$synthetic_root/$program-$(head -n 1 "$case_dir/synthetic")"
      ls "$case_coeff"/DISKB*.KVD >/dev/null 2>&1 ||
        fatal "case $program/$(basename "$case_dir"): no synthetic coefficient files in $case_coeff"
    fi
    echo "$program $program $case_dir $case_coeff" >>"$runs"
  done
done
# The examples as case folders for run_case.sh: the input file and the
# coefficient files in the working directory, RETURN for the default input
# name, then the report answer.
for example in "$root/examples"/*/; do
  example=${example%/}
  if [ -f "$example/KORVA.DAT" ]; then program=korva status=44
  elif [ -f "$example/PELDOR.DAT" ]; then program=peldor status=4
  else continue
  fi
  for report in CON REPORT.TXT; do
    case_dir="$out/example-cases/$(basename "$example").$report"
    rm -rf "$case_dir"
    mkdir -p "$case_dir/in" "$case_dir/expect"
    cp -R "$example/." "$case_dir/in/"
    printf '\n%s\n' "$report" >"$case_dir/stdin"
    : >"$case_dir/coeff"
    echo "$status" >"$case_dir/expect/status"
    echo "examples $program $case_dir $coeff_dir" >>"$runs"
  done
done

# The point queries: CHAR MONTH UT LAT LON R12 FLUX. A 31-bit linear
# congruential generator in shell arithmetic gives the same numbers on every
# machine. A quarter of the points lie on whole hours and whole degrees (the
# edges of local-time classes and latitude bands); a quarter give the index as
# FLUX with R12 0.
queries="$out/points.txt"
state=$seed
next_random() { # next_random N: a number 0..N-1 in $random
  state=$(((state * 1103515245 + 12345) % 2147483648))
  random=$(((state >> 8) % $1))
}
hundredths() { # hundredths N: N/100 as a decimal text in $text
  local sign='' value=$1
  if [ "$value" -lt 0 ]; then sign=-; value=$((-value)); fi
  printf -v text '%s%d.%02d' "$sign" $((value / 100)) $((value % 100))
}
characteristics=(1 2 3 4 5 6 7 9 11 15 17)
: >"$queries"
for ((k = 0; k < points; k++)); do
  next_random ${#characteristics[@]}; char=${characteristics[random]}
  next_random 12; month=$((random + 1))
  next_random 4; whole=$((random == 0))
  next_random 2401; ut=$random
  next_random 18001; lat=$((random - 9000))
  next_random 54001; lon=$((random - 18000))
  if [ "$whole" -eq 1 ]; then ut=$((ut / 100 * 100)) lat=$((lat / 100 * 100)) lon=$((lon / 100 * 100)); fi
  next_random 2001; r12=$((random * 10))
  flux=0
  next_random 4
  if [ "$random" -eq 0 ]; then next_random 20001; flux=$((6000 + random)) r12=0; fi
  line="$char $month"
  for value in $ut $lat $lon $r12 $flux; do hundredths "$value"; line+=" $text"; done
  echo "$line" >>"$queries"
done

# The circuits: FROM TO MONTH INDEX-OPTION VALUE [--long-path], positions in
# hundredths of a degree (whole degrees for a quarter of them).
circuits="$out/paths.txt"
: >"$circuits"
for ((k = 0; k < paths; k++)); do
  line=""
  next_random 4; whole=$((random == 0))
  for end in from to; do
    next_random 17001; lat=$((random - 8500))
    next_random 36001; lon=$((random - 18000))
    if [ "$whole" -eq 1 ]; then lat=$((lat / 100 * 100)) lon=$((lon / 100 * 100)); fi
    hundredths "$lat"; position=$text
    hundredths "$lon"; line+="$position,$text "
  done
  next_random 12; line+="--month $((random + 1))"
  next_random 4
  if [ "$random" -eq 0 ]; then next_random 20001; hundredths $((6500 + random)); line+=" --flux $text"
  else next_random 2001; line+=" --r12 $((random / 10))"
  fi
  next_random 5; [ "$random" -eq 0 ] && line+=" --long-path"
  echo "$line" >>"$circuits"
done

# Runs every input with one build into runs/NAME/GROUP/<case>.
run_build() {
  local name=$1 group program case_dir case_coeff work
  local bin="$out/bin/$name"
  if [ "${points_only[$name]}" -eq 0 ]; then
    while read -r group program case_dir case_coeff; do
      IONO_COEFF_DIR=$case_coeff bash "$root/tests/support/run_case.sh" "$bin/$program" "$case_dir" \
        "$out/runs/$name/$group" >>"$out/runs/$name/cases.log" 2>&1
    done <"$runs"
  fi
  work="$out/runs/$name/ionpoint/points"
  mkdir -p "$work"
  (cd "$work" && SOURCE_DATE_EPOCH=$run_date "$bin/ionpoint" --coeff-dir "$coeff_dir" - \
    <"$queries" >.console 2>.stderr)
  echo $? >"$work/.status"
  [ "${points_only[$name]}" -eq 0 ] || return 0
  local k=0 words
  while read -r -a words; do
    work="$out/runs/$name/ionpath/path-$k"
    mkdir -p "$work"
    (cd "$work" && "$bin/ionpath" --coeff-dir "$coeff_dir" "${words[@]}" --detail --csv run.csv --json run.json \
      >.console 2>.stderr)
    echo $? >"$work/.status"
    k=$((k + 1))
  done <"$circuits"
}

for name in "${names[@]}"; do
  rm -rf "$out/runs/$name"
  mkdir -p "$out/runs/$name"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_build "$name" &
done
wait

# The comparison.
differences=0
describe_file() { # the file's part of a run, in words
  case $1 in
    .status) echo "exit status" ;;
    .console) echo "console" ;;
    .stderr) echo "standard error" ;;
    .printer) echo "printer" ;;
    *) echo "file $1" ;;
  esac
}
show_line() { # show_line FILE N: line N of FILE with control characters visible
  local count
  count=$(awk 'END { print NR }' "$1")
  if [ "$2" -gt "$count" ]; then
    echo "(end of file after $count lines)"
  else
    sed -n "$2{p;q}" "$1" | cat -v
  fi
}
# Prints "FIRST COUNT": the first line that differs between the two files and
# the number of lines that differ (0 0 when only the bytes after the last line
# end differ).
first_difference() {
  awk 'FILENAME == ARGV[1] { ref[FNR] = $0; nref = FNR; next }
       { nother = FNR
         if (FNR > nref || ref[FNR] != $0) { count++; if (!first) first = FNR } }
       END { for (i = nother + 1; i <= nref; i++) { count++; if (!first) first = i }
             print first + 0, count + 0 }' "$1" "$2"
}
report_difference() { # report_difference INPUT FILE NAME REFERENCE_FILE OTHER_FILE
  local input=$1 file=$2 name=$3 ref_file="$4" other_file="$5" first count
  differences=$((differences + 1))
  if [ "$file" = .status ]; then
    echo "DIFFERENCE $input: exit status $(cat "$ref_file") with $reference, $(cat "$other_file") with $name"
    return
  fi
  read -r first count < <(first_difference "$ref_file" "$other_file")
  if [ "$first" -eq 0 ]; then
    echo "DIFFERENCE $input, $(describe_file "$file"): $reference and $name differ after the last line end ($(cmp "$ref_file" "$other_file" 2>&1 | head -n 1))"
    return
  fi
  echo "DIFFERENCE $input, $(describe_file "$file"): $reference and $name differ first at line $first (differing lines: $count)"
  [ "$input" = "ionpoint points" ] && [ "$file" = .console ] && echo "    query:       $(sed -n "${first}p" "$queries")"
  case $input in ionpath/path-*) echo "    circuit:     $(sed -n "$((${input#ionpath/path-} + 1))p" "$circuits")" ;; esac
  printf '    %-12s %s\n' "$reference:" "$(show_line "$ref_file" "$first")" "$name:" "$(show_line "$other_file" "$first")"
}

# The inputs, by their folder under runs/NAME: every case and example of
# runs.txt, and the point queries. A run that left no exit status (the runner
# or the launcher failed) is a failure of its own, for the reference too.
inputs=()
while read -r group program case_dir case_coeff; do inputs+=("$group/$(basename "$case_dir")"); done <"$runs"
inputs+=(ionpoint/points)
for ((k = 0; k < paths; k++)); do inputs+=("ionpath/path-$k"); done
inputs_of() { # inputs_of NAME: the inputs build NAME runs, into build_inputs
  if [ "${points_only[$1]}" -eq 1 ]; then build_inputs=(ionpoint/points); else build_inputs=("${inputs[@]}"); fi
}
for name in "${names[@]}"; do
  inputs_of "$name"
  for input in "${build_inputs[@]}"; do
    if [ ! -f "$out/runs/$name/$input/.status" ]; then
      echo "NOT RUN $input: $name left no exit status (see $out/runs/$name/cases.log)"
      differences=$((differences + 1))
    fi
  done
done

for name in "${names[@]:1}"; do
  inputs_of "$name"
  for input in "${build_inputs[@]}"; do
    ref_work="$out/runs/$reference/$input"
    other_work="$out/runs/$name/$input"
    [ -f "$ref_work/.status" ] && [ -f "$other_work/.status" ] || continue
    [ "$input" = ionpoint/points ] && input="ionpoint points"
    while IFS= read -r -d '' file; do
      if [ ! -f "$other_work/$file" ]; then
        echo "DIFFERENCE $input, $(describe_file "$file"): written by $reference, not by $name"
        differences=$((differences + 1))
      elif ! cmp -s "$ref_work/$file" "$other_work/$file"; then
        report_difference "$input" "$file" "$name" "$ref_work/$file" "$other_work/$file"
      fi
    done < <(cd "$ref_work" && find . -type f -printf '%P\0' | sort -z)
    while IFS= read -r -d '' file; do
      if [ ! -f "$ref_work/$file" ]; then
        echo "DIFFERENCE $input, $(describe_file "$file"): written by $name, not by $reference"
        differences=$((differences + 1))
      fi
    done < <(cd "$other_work" && find . -type f -printf '%P\0' | sort -z)
  done
done

if [ "$differences" -eq 0 ]; then
  partial=''
  for name in "${names[@]}"; do
    [ "${points_only[$name]}" -eq 1 ] && partial+=", $name the point queries only"
  done
  echo "reproducible: ${#names[@]} builds (${names[*]}), ${#inputs[@]} runs each ($points point queries in one$partial): identical"
else
  echo "reproducible: $differences differences between the builds ${names[*]} (outputs under $out/runs)" >&2
  exit 1
fi
