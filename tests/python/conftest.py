"""Shared fixtures of the Python module tests.

The environment comes from ctest (tests/python/CMakeLists.txt):
IONO_COEFF_DIR the monthly files built from the public ITS set,
IONO_KVDTOOL and IONO_IONPOINT the programs of the same build.
"""
import os
import pathlib
import subprocess

import numpy as np
import pytest

import ionoplan

COEFF_DIR = pathlib.Path(os.environ["IONO_COEFF_DIR"])
KVDTOOL = os.environ["IONO_KVDTOOL"]
IONPOINT = os.environ["IONO_IONPOINT"]

# Headers of the synthetic maps of records 7-9 (characteristics 4, 5, 6):
# longitude orders 0..4 as the foEs maps have them, entry 9 + 1 = N2 and
# entry 10 = (N1 - 1) / 2, as kvdtool check wants.
SYNTHETIC_RECORDS = {
    7: ((13, 29), (8, 18, 24, 26, 28, 28, 28, 28, 28, 6)),
    8: ((9, 37), (8, 20, 28, 32, 36, 36, 36, 36, 36, 4)),
    9: ((9, 55), (10, 34, 46, 52, 54, 54, 54, 54, 54, 4)),
}
SYNTHETIC_MONTHS = (1, 7)
MONTH_NAMES = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC".split()


@pytest.fixture(scope="session")
def real_set():
    return ionoplan.CoefficientSet(COEFF_DIR)


def _synthetic_record(record, rng):
    (terms, functions), header = SYNTHETIC_RECORDS[record]
    lines = [f"record {record}", "header " + " ".join(map(str, header + (0,) * 10)), f"shape {terms} {functions}"]
    for level, base_km in ((1, 250.0), (2, 320.0)):
        lines.append(f"level {level}")
        # A height of a few hundred km that varies smoothly with place and
        # time: the constant term of G = 1 carries it, every other
        # coefficient is a small random value falling off with its index.
        values = rng.normal(0.0, 1.0, size=(functions, terms)) * (12.0 / np.arange(1, terms + 1))
        values /= np.arange(1, functions + 1)[:, None] ** 0.5
        values[0, 0] = base_km
        for j in range(functions):
            lines.append(f"{j + 1}: " + " ".join("%.9g" % np.float32(v) for v in values[j]))
    return lines


@pytest.fixture(scope="session")
def synthetic_dir(tmp_path_factory):
    """Files of the real records 1-6 with synthetic maps of records 7-9
    appended, for the months SYNTHETIC_MONTHS, packed with kvdtool."""
    folder = tmp_path_factory.mktemp("synthetic")
    rng = np.random.default_rng(4711)
    for month in SYNTHETIC_MONTHS:
        name = "DISKB" + MONTH_NAMES[month - 1] + ".KVD"
        text = subprocess.run([KVDTOOL, "unpack", str(COEFF_DIR / name)], check=True, capture_output=True,
                              text=True).stdout.splitlines()
        assert text[-1] == "end"
        lines = text[:-1]
        for record in (7, 8, 9):
            lines += _synthetic_record(record, rng)
        lines.append("end")
        (folder / "kvd.txt").write_text("\n".join(lines) + "\n")
        subprocess.run([KVDTOOL, "pack", str(folder / "kvd.txt"), "--out", str(folder / name)], check=True,
                       capture_output=True)
    (folder / "kvd.txt").unlink()
    check = subprocess.run([KVDTOOL, "check"] + sorted(str(p) for p in folder.iterdir()), capture_output=True,
                           text=True)
    assert check.returncode == 0, check.stdout + check.stderr
    return folder


def ionpoint(coeff_dir, lines):
    """ionpoint's values of the points (one "CHAR MONTH UT LAT LON R12 FLUX"
    line each): a float32 array of shape (points, 3), the deciles NaN for
    every characteristic but 2."""
    run = subprocess.run([IONPOINT, "--coeff-dir", str(coeff_dir), "-"], input="\n".join(lines) + "\n",
                         capture_output=True, text=True)
    out = run.stdout.splitlines()
    assert run.returncode == 0, "\n".join(line for line in out if line.startswith("ERROR")) + run.stderr
    assert len(out) == len(lines)
    values = np.full((len(lines), 3), np.nan, dtype=np.float32)
    for k, line in enumerate(out):
        fields = [np.float32(f) for f in line.split()]  # %.9g reads back to the same float32
        values[k, : len(fields)] = fields
    return values


def text(value):
    """A float32 as text that reads back to the same float32."""
    return "%.9g" % np.float32(value)


def assert_same_bits(got, want, where):
    """got and want equal as float32 bit patterns; on failure the first
    differing points with want, got and the difference."""
    got = np.asarray(got, dtype=np.float32)
    want = np.asarray(want, dtype=np.float32)
    assert got.shape == want.shape, (got.shape, want.shape)
    differ = got.view(np.uint32) != want.view(np.uint32)
    if differ.any():
        rows = [f"{where(k)}: want {want.flat[k]!r} got {got.flat[k]!r} diff {float(got.flat[k]) - float(want.flat[k]):.3g}"
                for k in np.flatnonzero(differ)[:10]]
        pytest.fail(f"{differ.sum()} of {differ.size} values differ:\n" + "\n".join(rows))
