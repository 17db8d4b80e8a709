"""r12_v2: a version 2 sunspot number (published since 2015) taken to the
version 1 scale of the maps by R12 = v2_ratio x r12_v2, as ionpoint's
--r12-v2 and --v2-ratio do."""
import subprocess

import numpy as np
import pytest

import ionoplan
from conftest import COEFF_DIR, IONPOINT, assert_same_bits


def ionpoint_v2(arguments, line):
    run = subprocess.run([IONPOINT, "--coeff-dir", str(COEFF_DIR), *arguments, "-"], input=line + "\n",
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    return np.float32(float(run.stdout.split()[0]))


# (keyword arguments, ionpoint's options): the default ratio and one given.
CASES = [({"r12_v2": 150.0}, ["--r12-v2"]), ({"r12_v2": 120.0, "v2_ratio": 0.55}, ["--r12-v2", "--v2-ratio", "0.55"])]


@pytest.mark.parametrize("keywords,options", CASES)
def test_version_2_values_are_ionpoints(keywords, options):
    coeff_set = ionoplan.CoefficientSet(str(COEFF_DIR), threads=1)
    got = coeff_set.evaluate(1, 3, 12.0, 51.5, -0.1, **keywords)
    want = ionpoint_v2(options, f"1 3 12 51.5 -0.1 {keywords['r12_v2']} 0")
    assert_same_bits(got, want, lambda k: f"point {k}")
    index = ionoplan.settle_solar_index(**keywords)
    assert index.r12 == np.float32(np.float32(keywords.get("v2_ratio", 0.7)) * np.float32(keywords["r12_v2"]))
    assert index.given == "R12"


def test_version_2_grid_equals_the_version_1_grid_of_its_value():
    lat = np.array([-60.0, 0.0, 60.0], dtype=np.float32)
    lon = np.array([0.0, 90.0], dtype=np.float32)
    by_v2 = ionoplan.grid(15, 6, [0.0, 12.0], lat, lon, r12_v2=100.0, v2_ratio=0.5)
    by_v1 = ionoplan.grid(15, 6, [0.0, 12.0], lat, lon, r12=50.0)
    assert_same_bits(by_v2, by_v1, lambda k: f"node {k}")


@pytest.mark.parametrize("keywords,message", [
    ({"r12": 100.0, "r12_v2": 140.0}, "not both"),
    ({"r12": 100.0, "v2_ratio": 0.7}, "v2_ratio needs r12_v2"),
    ({"r12_v2": 140.0, "v2_ratio": 1.5}, "version 2 ratio 1.5 is not above 0 and at most 1"),
    ({"r12_v2": 140.0, "v2_ratio": 0.0}, "is not above 0 and at most 1"),
])
def test_wrong_scale_arguments_raise(keywords, message):
    with pytest.raises(ValueError, match=message):
        ionoplan.settle_solar_index(**keywords)
