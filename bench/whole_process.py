#!/usr/bin/env python3
"""Whole-process timing of the largest korva and peldor requests.

Each program is started as a user starts it: the two dialogue answers on
standard input (RETURN for the default input file, then a disk report name),
the console to /dev/null, the coefficient files in the current directory.
Its time is set beside the time of `cat REPORT > /dev/null` of the report it
wrote, so that the figure says how far the run is from merely reading its
own output once; start-up of the process is part of both.

- korva: a 37 x 13 grid (the most it maps), hours 0..23, characteristic 2
  (median foF2 and both deciles: three pages an hour), January, R12 100.
- peldor: 24 hours x 12 months (the most a table holds), characteristic 2.

The page cache is warmed first; then the four commands are run in turn,
round after round, so that a change in the machine's load falls on all of
them alike, and the median wall time of each is taken. Processes are
started with posix_spawn and timed around the spawn and the wait, every
one of them (and this script) pinned to one processor (--cpu, by default
the last one the script may run on), so that none of them is timed on a
core of its own while another shares one.

Start-up alone is shown first: the smallest run of every program (korva and
peldor with no console input, the others with --version) beside a cat of an
empty file and an empty C++ program linked as the programs are
(bench/empty_program.cpp).

Every program is timed from a copy made in the temporary folder, as an
installation puts it (--as-linked: where the build wrote it; see
installed_copies).

Usage: whole_process.py [--build DIR]... [--data DIR] [--rounds N] [--cpu N] [--as-linked]
Several --build folders are run in turn within the same rounds, so that a
before/after comparison sees the same load.
The coefficient files are built into a temporary directory by the build's
kvdtool from DATA/its-monthly (DATA defaults to the data/ folder of the
source tree).
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

# Targets of the speed work: the run at most this many times the cat.
TARGETS = {"korva": 1.5, "peldor": 1.3}
# korva's smallest run at most this many times the empty program.
STARTUP_TARGET = 1.15


def korva_input():
    """The largest world-map request as korva's input records."""
    latitudes = [90.0 - 5.0 * j for j in range(37)]
    longitudes = [-180.0 + 30.0 * i for i in range(13)]

    def rows(values):
        # eight per record, ten columns each, one implied decimal
        return ["".join("%10d" % round(v * 10) for v in values[k:k + 8])
                for k in range(0, len(values), 8)]

    records = ["%5d%5d" % (len(latitudes), len(longitudes))]
    records += rows(latitudes) + rows(longitudes)
    records.append("%5d%5d%5d" % (0, 23, 1))              # hours 0..23 step 1
    records.append("%5d 1994%10.1f%10.1f" % (1, 100.0, 0.0))  # January, R12 100
    records.append("%5d%5d" % (2, 0))                      # foF2 with deciles, end
    return "\n".join(records) + "\n"


def peldor_input():
    """The largest hour-month table as peldor's input records."""
    hours = [float(h) for h in range(24)]
    records = ["LARGEST TABLE            40.0    -105.3", " 24"]
    records += ["".join("%6.1f" % h for h in hours[k:k + 12]) for k in range(0, 24, 12)]
    records.append(" 1995    0")  # year text, index code 0: R12 per month
    records.append("   " + "".join("%6.1f" % r for r in
                                   (30, 29, 28, 26, 24, 22, 21, 20, 19, 18, 17, 17)))
    records.append("    2    0")
    return "\n".join(records) + "\n"


def run_once(argv, cwd, stdin_path):
    """Wall time and processor time (user and system) in seconds, and the
    exit status of one run, the console (standard output and error) to
    /dev/null; fails on a signal."""
    stdin_fd = os.open(stdin_path if stdin_path else os.devnull, os.O_RDONLY)
    null_fd = os.open(os.devnull, os.O_WRONLY)
    old_cwd = os.getcwd()
    try:
        os.chdir(cwd)
        file_actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, null_fd, 1),
                        (os.POSIX_SPAWN_DUP2, null_fd, 2)]
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=file_actions)
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter_ns() - start
    finally:
        os.chdir(old_cwd)
        os.close(stdin_fd)
        os.close(null_fd)
    if os.WIFSIGNALED(status):
        sys.exit("%s ended by signal %d" % (argv[0], os.WTERMSIG(status)))
    return elapsed / 1e9, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def alternate(commands, rounds):
    """Median wall and processor time of each (label, argv, cwd, stdin), the
    commands run in turn."""
    wall = {label: [] for label, *_ in commands}
    processor = {label: [] for label, *_ in commands}
    for _ in range(rounds):
        for label, argv, cwd, stdin in commands:
            elapsed, used, _ = run_once(argv, cwd, stdin)
            wall[label].append(elapsed)
            processor[label].append(used)
    return {label: (statistics.median(wall[label]), statistics.median(processor[label])) for label in wall}


def build_programs(build):
    """The paths of the five programs of a build folder."""
    build = os.path.abspath(build)
    paths = {"korva": os.path.join(build, "korva", "korva"),
             "peldor": os.path.join(build, "peldor", "peldor"),
             "tarvonel": os.path.join(build, "tarvonel", "tarvonel"),
             "kvdtool": os.path.join(build, "tools", "kvdtool", "kvdtool"),
             "ionpoint": os.path.join(build, "tools", "ionpoint", "ionpoint"),
             "empty program": os.path.join(build, "bench", "empty_program")}
    for path in paths.values():
        if not os.access(path, os.X_OK):
            sys.exit("missing %s: build the suite first" % path)
    return paths


def installed_copies(programs, folder):
    """The programs copied into folder with plain writes, as an installation
    puts them; returns their paths by name.

    A program is timed from such a copy, not from the file the linker wrote:
    the linker's output stands in the page cache in a form that makes every
    start of it slower (korva's smallest run 0.13 ms, a fifth, against a copy
    of the same bytes in the same folder, on this machine's kernel), and by
    how much depends on the program, so that an old build copied elsewhere
    and a new one timed in place would not be compared alike."""
    os.mkdir(folder)
    copies = {}
    for name, path in programs.items():
        copy = os.path.join(folder, name.replace(" ", "_"))
        with open(path, "rb") as source, open(copy, "wb") as target:
            target.write(source.read())
        shutil.copymode(path, copy)
        copies[name] = copy
    return copies


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", action="append",
                        help="build folder (default: build beside the sources); given more than once, the "
                             "builds are run in turn in the same rounds, to compare them under the same load")
    parser.add_argument("--data", default=os.path.join(source, "data"))
    parser.add_argument("--rounds", type=int, default=101)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                        help="the processor every run is pinned to (default: the last one allowed)")
    parser.add_argument("--as-linked", action="store_true",
                        help="time the programs where the build wrote them, not installed copies of them")
    args = parser.parse_args()
    # The children inherit the affinity.
    os.sched_setaffinity(0, {args.cpu})
    builds = [(folder, build_programs(folder)) for folder in (args.build or [os.path.join(source, "build")])]
    cat = shutil.which("cat")

    # A fixed run date keeps every report the same length.
    os.environ["SOURCE_DATE_EPOCH"] = "762825600"
    work = tempfile.mkdtemp(prefix="whole_process_")
    try:
        if not args.as_linked:
            builds = [(folder, installed_copies(programs, os.path.join(work, "programs-%d" % number)))
                      for number, (folder, programs) in enumerate(builds)]
        coeff = os.path.join(work, "coeff")
        kvdtool = builds[0][1]["kvdtool"]
        quiet = os.open(os.devnull, os.O_WRONLY)
        pid = os.posix_spawn(kvdtool, [kvdtool, "build", "--from-its", os.path.join(args.data, "its-monthly"),
                                       "--out", coeff], os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, quiet, 1)])
        os.close(quiet)
        code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        if code != 0:
            sys.exit("kvdtool build ended with status %d" % code)

        inputs = {"korva": ("KORVA.DAT", korva_input(), 44),
                  "peldor": ("PELDOR.DAT", peldor_input(), 4)}
        commands = []  # (label, argv, cwd, stdin, expected status)
        startup = []
        for number, (_, programs) in enumerate(builds):
            for name, (data_name, text, normal_end) in inputs.items():
                cwd = os.path.join(work, "%s-%d" % (name, number))
                os.mkdir(cwd)
                for entry in os.listdir(coeff):
                    os.symlink(os.path.join(coeff, entry), os.path.join(cwd, entry))
                with open(os.path.join(cwd, data_name), "w") as f:
                    f.write(text)
                answers = os.path.join(cwd, "answers")
                with open(answers, "w") as f:
                    f.write("\nREPORT.TXT\n")
                commands.append(((number, name), [programs[name]], cwd, answers, normal_end))
                commands.append(((number, name + " cat"), [cat, "REPORT.TXT"], cwd, None, 0))
            # Start-up: the smallest run of each program (korva and peldor
            # find the console input at its end before the first answer),
            # beside a cat that reads nothing.
            startup.append(((number, "cat /dev/null"), [cat, os.devnull], work, None))
            startup.append(((number, "empty program"), [programs["empty program"]], work, None))
            for name in ("korva", "peldor"):
                startup.append(((number, name), [programs[name]], work, None))
            for name in ("tarvonel", "kvdtool", "ionpoint"):
                startup.append(((number, name + " --version"), [programs[name], "--version"], work, None))

        # Warm-up: the binaries, the coefficient files and the reports in
        # the page cache; every run must end normally.
        for label, argv, cwd, stdin, normal_end in commands * 3:
            _, _, code = run_once(argv, cwd, stdin)
            if code != normal_end:
                sys.exit("%s ended with status %d, not %d" % (label[1], code, normal_end))

        # The load average says how far a busy machine may have moved the
        # figures; processor time moves less than wall time.
        print("load average %.1f %.1f %.1f on %d processors; every run pinned to processor %d"
              % (*os.getloadavg(), os.cpu_count(), args.cpu))
        startup_times = alternate(startup, args.rounds * 3)
        times = alternate([(label, argv, cwd, stdin) for label, argv, cwd, stdin, _ in commands], args.rounds)
        for number, (folder, _) in enumerate(builds):
            print("%s" % folder)
            print("  start-up, median of %d alternated runs: wall, processor (ms)" % (args.rounds * 3))
            for (which, label), *_ in startup:
                if which == number:
                    wall, used = startup_times[(number, label)]
                    print("    %-20s %7.3f %7.3f" % (label, wall * 1e3, used * 1e3))
            empty = startup_times[(number, "empty program")][0]
            smallest = startup_times[(number, "korva")][0] / empty
            print("    korva's smallest run %.2f x the empty program, target <= %.2f: %s"
                  % (smallest, STARTUP_TARGET, "met" if smallest <= STARTUP_TARGET else "NOT met"))
            print("  whole process, median of %d alternated runs (warm file cache): wall, processor (ms)"
                  % args.rounds)
            for name in inputs:
                run, run_used = times[(number, name)]
                read, read_used = times[(number, name + " cat")]
                size = os.path.getsize(os.path.join(work, "%s-%d" % (name, number), "REPORT.TXT"))
                ratio = run / read
                verdict = "met" if ratio <= TARGETS[name] else "NOT met"
                print("    %-6s %7.3f %7.3f   cat of its %6d-byte report %6.3f %6.3f   ratio %5.2f "
                      "(processor %5.2f)   target <= %.1f: %s"
                      % (name, run * 1e3, run_used * 1e3, size, read * 1e3, read_used * 1e3, ratio,
                         run_used / read_used if read_used else float("inf"), TARGETS[name], verdict))
        print("load average %.1f %.1f %.1f" % os.getloadavg())
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
