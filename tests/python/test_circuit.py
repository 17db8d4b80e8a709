"""CoefficientSet.circuit and ionoplan.probability: the same floats as
ionpath's CSV (and so the library's), broadcasting, and the errors."""
import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest

import ionoplan
from conftest import COEFF_DIR

IONPATH = pathlib.Path(os.environ["IONO_IONPOINT"]).parent.parent / "ionpath" / "ionpath"


def ionpath_hours(*arguments):
    run = subprocess.run([str(IONPATH), "--coeff-dir", str(COEFF_DIR), *arguments, "--csv", "-"],
                         capture_output=True, text=True, check=True)
    rows = [line for line in run.stdout.splitlines() if not line.startswith("#")]
    return [row for row in csv.DictReader(io.StringIO("\n".join(rows))) if row["record"] == "hour"]


def test_the_same_floats_as_ionpath(real_set):
    hours = ionpath_hours("51.5074,-0.1278", "40.7128,-74.0060", "--month", "3", "--r12", "100")
    ut = np.arange(24)
    got = real_set.circuit(51.5074, -0.1278, 40.7128, -74.0060, 3, ut, r12=100)
    assert got["bmuf"].dtype == np.float32 and got["bmuf"].shape == (24,)
    for name in ("bmuf", "muf90", "muf10", "opmuf", "fot", "hpf"):
        want = np.array([np.float32(row[name]) for row in hours], dtype=np.float32)
        assert np.array_equal(got[name], want), name
    assert np.all(got["hops"] == 2) and got["hops"].dtype == np.int8
    assert list(got["layer"]) == ["F"] * 24
    assert got["distance_km"][0] == pytest.approx(5570.2, abs=0.05)


def test_broadcasting_many_receivers_and_hours(real_set):
    rx_lat = np.array([40.0, 10.0, -30.0, 60.0], dtype=np.float32)[:, None]
    rx_lon = np.array([-70.0, 30.0, 150.0, 10.0], dtype=np.float32)[:, None]
    ut = np.array([0, 6, 12, 18], dtype=np.float32)[None, :]
    got = real_set.circuit(51.5, -0.1, rx_lat, rx_lon, 6, ut, flux=120, long_path=False)
    assert got["bmuf"].shape == (4, 4)
    for i in range(4):
        for t in range(4):
            one = real_set.circuit(51.5, -0.1, rx_lat[i, 0], rx_lon[i, 0], 6, ut[0, t], flux=120)
            assert one["bmuf"].shape == ()
            assert one["bmuf"] == got["bmuf"][i, t]
    assert np.all(got["muf90"] <= got["bmuf"]) and np.all(got["bmuf"] <= got["muf10"])
    assert np.all(got["fot"] <= got["opmuf"]) and np.all(got["opmuf"] <= got["hpf"])
    long_way = real_set.circuit(51.5, -0.1, 40.7, -74.0, 3, 12, r12=100, long_path=True)
    assert long_way["distance_km"] > 30000 and long_way["hops"] >= 9


# Paths of each route of the method: one E hop at mid-path, E at T+1000 and
# R-1000, F2 beyond dmax at mid-path (T+d0/2, R-d0/2), the long-path method.
RECEIVERS = [(48.86, 2.35), (38.72, -9.14), (31.63, -8.01), (40.71, -74.01), (-33.87, 151.21)]
NAMES = ("bmuf", "muf90", "muf10", "opmuf", "fot", "hpf")


@pytest.mark.parametrize("long_path", [False, True])
def test_many_receivers_either_way_round_the_same_floats_as_ionpath(real_set, long_path):
    # Receivers by hours (each receiver's hours together) and hours by
    # receivers (each hour's receivers together): the same floats as
    # ionpath's single circuits.
    rx_lat = np.array([lat for lat, _ in RECEIVERS], dtype=np.float32)
    rx_lon = np.array([lon for _, lon in RECEIVERS], dtype=np.float32)
    ut = np.arange(24, dtype=np.float32)
    by_receiver = real_set.circuit(51.51, -0.13, rx_lat[:, None], rx_lon[:, None], 7, ut[None, :], r12=60,
                                   long_path=long_path)
    by_hour = real_set.circuit(51.51, -0.13, rx_lat[None, :], rx_lon[None, :], 7, ut[:, None], r12=60,
                               long_path=long_path)
    for i, (lat, lon) in enumerate(RECEIVERS):
        extra = ["--long-path"] if long_path else []
        hours = ionpath_hours("51.51,-0.13", f"{lat},{lon}", "--month", "7", "--r12", "60", *extra)
        for name in NAMES:
            want = np.array([np.float32(row[name]) for row in hours], dtype=np.float32)
            assert np.array_equal(by_receiver[name][i], want), (name, i)
            assert np.array_equal(by_hour[name][:, i], want), (name, i)


def test_a_failing_element_is_named_in_a_run(real_set):
    # The fourth receiver of one hour is the transmitter's own place.
    rx_lat = np.array([40.0, 10.0, -30.0, 51.5, 60.0], dtype=np.float32)
    with pytest.raises(ValueError, match=r"closer than 1 km.* at index \(3,\)"):
        real_set.circuit(51.5, -0.1, rx_lat, np.float32(-0.1), 3, 12, r12=100)
    with pytest.raises(ValueError, match=r"UT .* is not a finite number at index \(2,\)"):
        real_set.circuit(51.5, -0.1, 40.0, -70.0, 3, np.array([0, 1, np.nan, 3], dtype=np.float32), r12=100)


def test_probability():
    p = ionoplan.probability(np.array([17.0, 20.0, 24.0, 1.0, 60.0]), 20.0, 17.0, 24.0)
    assert p.dtype == np.float32
    assert p == pytest.approx([0.9, 0.5, 0.1, 1.0, 0.0], abs=1e-6)
    assert np.isnan(ionoplan.probability(10.0, 0.0, 0.0, 0.0))


@pytest.mark.parametrize("arguments, message", [
    ((95.0, 0.0, 10.0, 10.0, 3, 0), "the transmitter's latitude 95 is outside -90..90 degrees"),
    ((51.5, -0.1, 51.5, -0.1001, 3, 0), "closer than 1 km"),
    ((40.0, 10.0, -40.0, -170.0, 3, 0), "within 1 km of antipodal"),
    ((51.5, -0.1, 40.0, -70.0, 13, 0), "month 13 is outside 1..12"),
])
def test_errors(real_set, arguments, message):
    with pytest.raises(ValueError, match=message):
        real_set.circuit(*arguments, r12=100)


def test_a_missing_month_file(tmp_path):
    with pytest.raises(FileNotFoundError):
        ionoplan.CoefficientSet(tmp_path).circuit(51.5, -0.1, 40.0, -70.0, 3, 0, r12=100)
