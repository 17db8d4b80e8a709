"""foF2 on a 1-degree world grid x 24 hours from Python against the same
call from C++.

    /usr/bin/python3 bench/python_grid.py [BUILD]        (BUILD: default build)

Times CoefficientSet.grid(1, 1, ut, lat, lon, r12=100) with 24 hours, 181
latitudes and 360 longitudes (1.56 million values, a new output array each
call), on one thread and on every core, in turn with BUILD/bench/bench_grid_call,
which makes the same CoefficientSet::evaluate_grid call from C++ into a
buffer it keeps; the fastest round of each is compared. The target: Python
within 1.2 times C++; the exit status is 1 when a ratio is above it. The coefficient files are those of BUILD/coeff/its
(the build tree's its set), built from the project's data/ with kvdtool when they are missing.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
sys.path.insert(0, str(BUILD / "python"))

import numpy as np  # noqa: E402

import ionoplan  # noqa: E402

TARGET_RATIO = 1.2
ROUNDS = 7                    # C++ and Python timed in turn, so that both see the same machine load
SECONDS_PER_ROUND = 0.4

coeff = BUILD / "coeff" / "its"
if not (coeff / "DISKBJAN.KVD").exists():
    subprocess.run([str(BUILD / "tools/kvdtool/kvdtool"), "build", "--from-its",
                    str(ROOT / "data/its-monthly"), "--out", str(coeff)], check=True,
                   stdout=subprocess.DEVNULL)

ut = np.arange(24, dtype=np.float32)
lat = np.arange(-90, 91, dtype=np.float32)
lon = np.arange(-180, 180, dtype=np.float32)


def python_ms(cs):
    """Mean time of one call over SECONDS_PER_ROUND."""
    calls, start = 0, time.perf_counter()
    while time.perf_counter() - start < SECONDS_PER_ROUND:
        cs.grid(1, 1, ut, lat, lon, r12=100)
        calls += 1
    return (time.perf_counter() - start) / calls * 1e3


def cpp_ms(threads):
    """Mean time of one call in a run of bench_grid_call of SECONDS_PER_ROUND."""
    run = subprocess.run([str(BUILD / "bench/bench_grid_call"), "--benchmark_format=json",
                          f"--benchmark_filter=BM_WorldGridDay/threads:{threads}/",
                          f"--benchmark_min_time={SECONDS_PER_ROUND}"],
                         check=True, capture_output=True, text=True, env=dict(os.environ, IONO_COEFF_DIR=str(coeff)))
    return json.loads(run.stdout)["benchmarks"][0]["real_time"]


worst = 0.0
for threads in (1, 0):
    cs = ionoplan.CoefficientSet(coeff, threads=threads)
    cs.grid(1, 1, ut, lat, lon, r12=100)  # the month's file read before the timing
    py, cpp = [], []
    for _ in range(ROUNDS):
        cpp.append(cpp_ms(threads))
        py.append(python_ms(cs))
    # The fastest round of each is the one least disturbed by other work.
    ratio = min(py) / min(cpp)
    worst = max(worst, ratio)
    print(f"foF2 1-degree world grid x 24 UT, {cs.thread_count:2d} thread(s): "
          f"Python {min(py):7.2f} ms (median {statistics.median(py):7.2f})  "
          f"C++ {min(cpp):7.2f} ms (median {statistics.median(cpp):7.2f})  ratio {ratio:.3f} (target {TARGET_RATIO})")
sys.exit(0 if worst <= TARGET_RATIO else 1)
