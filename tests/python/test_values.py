"""The module's values against ionpoint's, bit for bit as float32.

ionpoint computes each point on its own through the library, as the report
programs do; the module evaluates whole arrays (evaluate) and grids on the
worker threads (grid). Both must give ionpoint's numbers exactly.
"""
import numpy as np
import pytest

import ionoplan
from conftest import COEFF_DIR, SYNTHETIC_MONTHS, assert_same_bits, ionpoint, text

# Solar indices as ionpoint takes them (R12, FLUX; both 0 or more): R12
# given, FLUX given, both given (R12 wins), neither, and R12 above the foF2
# limit of 150.
INDICES = [(0.0, 0.0), (10.0, 0.0), (87.5, 0.0), (0.0, 72.0), (0.0, 193.25), (60.0, 140.0), (150.0, 0.0),
           (231.0, 0.0)]
POINTS_PER_INDEX = 60


def index_keywords(r12, flux):
    """ionpoint's R12 and FLUX as the module takes them: the one of the two
    that ionpoint settles on (R12 when not 0, else FLUX when not 0, else
    R12 = 0)."""
    if r12 != 0.0 or flux == 0.0:
        return {"r12": r12}
    return {"flux": flux}


def random_points(rng, count):
    ut = rng.uniform(0.0, 24.0, count).astype(np.float32)
    lat = rng.uniform(-90.0, 90.0, count).astype(np.float32)
    lon = rng.uniform(-180.0, 360.0, count).astype(np.float32)
    # The edges the model treats apart: the poles, the UT ends, whole hours.
    ut[:6] = [0.0, 24.0, 12.0, 1.0, 23.5, 6.0]
    lat[:6] = [90.0, -90.0, 0.0, 15.0, -15.0, 89.99]
    lon[:6] = [0.0, 360.0, -15.0, -180.0, 180.0, -170.0]
    return ut, lat, lon


def check_points(coeff_set, coeff_dir, characteristic, months, seed):
    """Random points of one characteristic, one call per solar index and
    month, against ionpoint."""
    rng = np.random.default_rng(seed)
    lines, got = [], []
    for r12, flux in INDICES:
        month = int(rng.choice(months))
        ut, lat, lon = random_points(rng, POINTS_PER_INDEX)
        lines += [f"{characteristic} {month} {text(u)} {text(a)} {text(o)} {text(r12)} {text(flux)}"
                  for u, a, o in zip(ut, lat, lon)]
        value = coeff_set.evaluate(characteristic, month, ut, lat, lon, **index_keywords(r12, flux))
        got.append(np.stack(value, axis=1) if characteristic == 2 else value[:, None])
    want = ionpoint(coeff_dir, lines)
    got = np.concatenate(got)
    assert_same_bits(got, want[:, : got.shape[1]], lambda k: lines[k // got.shape[1]])


@pytest.mark.parametrize("characteristic", [1, 2, 3, 7, 9, 11, 15, 17])
def test_real_files_equal_ionpoint(real_set, characteristic):
    check_points(real_set, COEFF_DIR, characteristic, range(1, 13), seed=characteristic)


@pytest.mark.parametrize("characteristic", [4, 5, 6])
def test_synthetic_heights_equal_ionpoint(synthetic_dir, characteristic):
    check_points(ionoplan.CoefficientSet(synthetic_dir), synthetic_dir, characteristic, SYNTHETIC_MONTHS,
                 seed=100 + characteristic)


def test_closed_forms_without_a_set_equal_the_set(real_set):
    rng = np.random.default_rng(7)
    ut, lat, lon = random_points(rng, 500)
    for characteristic in (15, 17):
        assert_same_bits(ionoplan.evaluate(characteristic, 6, ut, lat, lon, flux=120.0),
                         real_set.evaluate(characteristic, 6, ut, lat, lon, flux=120.0), lambda k: k)


# The grid runs on the worker threads in blocks of places; every element
# must still be ionpoint's value at its (ut, lat, lon).
GRID_UT = np.array([0.0, 7.25, 13.0, 24.0], dtype=np.float32)
GRID_LAT = np.array([-90.0, -61.5, -15.0, 0.0, 15.0, 42.75, 90.0], dtype=np.float32)
GRID_LON = np.array([-180.0, -170.0, -15.0, 0.0, 33.3, 105.0, 180.0, 270.0, 359.5], dtype=np.float32)


@pytest.mark.parametrize("characteristic, month, r12, flux", [
    (1, 3, 200.0, 0.0), (2, 11, 45.0, 0.0), (3, 6, 0.0, 150.0), (7, 1, 100.0, 0.0), (9, 8, 12.0, 0.0),
    (11, 12, 0.0, 0.0), (15, 3, 100.0, 0.0), (17, 9, 0.0, 210.0), (4, 1, 100.0, 0.0), (5, 7, 160.0, 0.0),
    (6, 1, 0.0, 90.0)])
def test_grid_equals_ionpoint(real_set, synthetic_dir, characteristic, month, r12, flux):
    folder = synthetic_dir if characteristic in (4, 5, 6) else COEFF_DIR
    coeff_set = ionoplan.CoefficientSet(folder, threads=3)
    ut, lat, lon = (a.ravel() for a in np.meshgrid(GRID_UT, GRID_LAT, GRID_LON, indexing="ij"))
    lines = [f"{characteristic} {month} {text(u)} {text(a)} {text(o)} {text(r12)} {text(flux)}"
             for u, a, o in zip(ut, lat, lon)]
    want = ionpoint(folder, lines)
    value = coeff_set.grid(characteristic, month, GRID_UT, GRID_LAT, GRID_LON, **index_keywords(r12, flux))
    components = value if characteristic == 2 else (value,)
    for column, component in enumerate(components):
        assert component.shape == (len(GRID_UT), len(GRID_LAT), len(GRID_LON))
        assert component.flags.c_contiguous
        assert_same_bits(component.ravel(), want[:, column], lambda k: lines[k])


NAMES = {"fof2": 1, "fof2_deciles": 2, "m3000f2": 3, "record7": 4, "hpf2": 5, "hpf_f2": 6, "foes": 7,
         "foes_lower": 9, "foes_upper": 11, "foe": 15, "fof1": 17}


def test_characteristics_by_name(real_set):
    assert {row.key: row.number for row in ionoplan.CHARACTERISTICS} == NAMES
    for name, number in NAMES.items():
        assert ionoplan.characteristic(name) == ionoplan.characteristic(number)
        assert ionoplan.characteristic(name.upper()).number == number
    # The names give the very values of the numbers, numpy integers too.
    for name in ("fof2", "fof2_deciles", "m3000f2", "foes", "foe", "fof1"):
        number = NAMES[name]
        for given in (name, np.int32(number)):
            assert np.array_equal(real_set.evaluate(given, 3, [0.0, 12.0], 40.0, 10.0, r12=80),
                                  real_set.evaluate(number, 3, [0.0, 12.0], 40.0, 10.0, r12=80))
            assert np.array_equal(real_set.grid(given, 3, [6.0], [0.0, 40.0], [10.0], r12=80),
                                  real_set.grid(number, 3, [6.0], [0.0, 40.0], [10.0], r12=80))
    assert np.array_equal(ionoplan.evaluate("foe", 6, 12.0, 0.0, 0.0, r12=10),
                          ionoplan.evaluate(15, 6, 12.0, 0.0, 0.0, r12=10))
    with pytest.raises(ValueError, match="characteristic 'fof3' is not given .fof2 1, fof2_deciles 2, "):
        real_set.evaluate("fof3", 1, 12.0, 0.0, 0.0, r12=10)
    with pytest.raises(ValueError, match="characteristic 1 is a numerical map"):
        ionoplan.grid("fof2", 1, 12.0, 0.0, 0.0, r12=10)
    with pytest.raises(TypeError, match="characteristic must be a number or a name"):
        real_set.evaluate(1.0, 1, 12.0, 0.0, 0.0, r12=10)
    with pytest.raises(ValueError, match="characteristic 100000000000000000000 is not given"):
        ionoplan.characteristic(10 ** 20)
