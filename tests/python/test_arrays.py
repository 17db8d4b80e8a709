"""Shapes, scalars, empty and NaN inputs, the grid's layout and threads.

The values themselves are checked against ionpoint in test_values.py; here
the module's own array handling is checked against its own point values.
"""
import concurrent.futures

import numpy as np
import pytest

import ionoplan
from conftest import assert_same_bits

RNG = np.random.default_rng(2024)
UT = RNG.uniform(0, 24, 5).astype(np.float32)
LAT = RNG.uniform(-90, 90, 4).astype(np.float32)
LON = RNG.uniform(-180, 180, 3).astype(np.float32)


def one_by_one(coeff_set, characteristic, month, ut, lat, lon, **index):
    """The broadcast result worked out point by point from scalar calls."""
    ut, lat, lon = np.broadcast_arrays(ut, lat, lon)
    values = [coeff_set.evaluate(characteristic, month, u, a, o, **index)
              for u, a, o in zip(ut.ravel(), lat.ravel(), lon.ravel())]
    return np.array(values, dtype=np.float32).reshape(ut.shape + np.shape(values)[1:])


@pytest.mark.parametrize("ut, lat, lon, shape", [
    (UT, LAT[0], LON[0], (5,)),
    (UT[:, None, None], LAT[None, :, None], LON, (5, 4, 3)),
    (UT[:, None], LAT[:3], 10.0, (5, 3)),
    (12.0, LAT[:, None], LON[None, :], (4, 3)),
    (UT[::2], LAT[0], LON[:, None], (3, 3)),               # strided view
    (np.asfortranarray(RNG.uniform(0, 24, (3, 4)).astype(np.float32)), LAT, 0.0, (3, 4)),
    (UT.astype(np.float64), [10, 20, 30, 40, 50], 7, (5,)),  # other dtypes and lists
    (np.float32(3.0), np.array(45.0), LON, (3,)),
])
def test_broadcast_shapes(real_set, ut, lat, lon, shape):
    for characteristic in (1, 3, 15):
        got = real_set.evaluate(characteristic, 4, ut, lat, lon, r12=80)
        assert got.shape == shape and got.dtype == np.float32
        assert_same_bits(got, one_by_one(real_set, characteristic, 4, ut, lat, lon, r12=80), lambda k: k)
    deciles = real_set.evaluate(2, 4, ut, lat, lon, r12=80)
    assert isinstance(deciles, ionoplan.Deciles)
    assert all(component.shape == shape and component.dtype == np.float32 for component in deciles)
    assert_same_bits(np.stack(deciles, axis=-1), one_by_one(real_set, 2, 4, ut, lat, lon, r12=80), lambda k: k)


def test_shapes_that_do_not_broadcast(real_set):
    with pytest.raises(ValueError, match="shape mismatch"):
        real_set.evaluate(1, 1, UT, LAT, 0.0, r12=10)


@pytest.mark.parametrize("inputs", [(12.0, 40.0, -105.0), (np.float32(12), np.float64(40), 255), (np.array(12.0), 40, -105)])
def test_scalars_in_scalars_out(real_set, inputs):
    value = real_set.evaluate(1, 7, *inputs, r12=50)
    assert isinstance(value, np.float32)
    median, lower, upper = real_set.evaluate(2, 7, *inputs, r12=50)
    assert all(isinstance(v, np.float32) for v in (median, lower, upper))
    assert median == value and lower < median < upper
    assert isinstance(ionoplan.evaluate(15, 7, *inputs, r12=50), np.float32)


@pytest.mark.parametrize("shape", [(0,), (0, 3), (2, 0)])
def test_empty_arrays(real_set, shape):
    got = real_set.evaluate(2, 1, np.zeros(shape), 10.0, 20.0, r12=100)
    assert all(component.shape == shape and component.dtype == np.float32 for component in got)
    assert real_set.grid(1, 1, [], LAT, LON, r12=100).shape == (0, 4, 3)
    assert real_set.grid(1, 1, UT, LAT, np.array([]), r12=100).shape == (5, 4, 0)


def test_nan_inputs_give_nan_there_only(real_set):
    ut = np.array([1.0, np.nan, 3.0, 4.0, 5.0], dtype=np.float32)
    lat = np.array([10.0, 20.0, np.nan, 40.0, 50.0], dtype=np.float32)
    lon = np.array([0.0, 0.0, 0.0, np.nan, 0.0], dtype=np.float32)
    first = real_set.evaluate(2, 5, 1.0, 10.0, 0.0, r12=60)
    last = real_set.evaluate(2, 5, 5.0, 50.0, 0.0, r12=60)
    for got, want_first, want_last in zip(real_set.evaluate(2, 5, ut, lat, lon, r12=60), first, last):
        assert np.isnan(got).tolist() == [False, True, True, True, False]
        assert_same_bits(got[[0, 4]], [want_first, want_last], lambda k: k)
    assert np.isnan(real_set.evaluate(1, 5, np.nan, 0.0, 0.0, r12=60))
    assert np.isnan(ionoplan.evaluate(17, 5, 12.0, np.nan, 0.0, r12=60))


def test_nan_on_a_grid_axis_gives_nan_over_its_slab(real_set):
    ut = np.array([0.0, np.nan, 12.0], dtype=np.float32)
    lat = np.array([np.nan, 0.0, 30.0], dtype=np.float32)
    lon = np.array([10.0, 20.0, np.nan, 40.0], dtype=np.float32)
    finite = real_set.grid(2, 3, ut[[0, 2]], lat[1:], lon[[0, 1, 3]], r12=90)
    nan = np.zeros((3, 3, 4), bool)
    nan[1], nan[:, 0], nan[:, :, 2] = True, True, True
    for got, want in zip(real_set.grid(2, 3, ut, lat, lon, r12=90), finite):
        assert (np.isnan(got) == nan).all()
        assert_same_bits(got[np.ix_([0, 2], [1, 2], [0, 1, 3])], want, lambda k: k)


def test_grid_is_the_outer_product_in_c_order(real_set):
    # Longitudes beyond one block of places, latitudes beyond one worker.
    ut = np.arange(0, 24, 5.5, dtype=np.float32)
    lat = np.linspace(-90, 90, 13, dtype=np.float32)
    lon = np.linspace(-180, 180, 600, dtype=np.float32)
    mesh = np.meshgrid(ut, lat, lon, indexing="ij")
    for characteristic in (1, 2, 7, 17):
        grid = real_set.grid(characteristic, 10, ut, lat, lon, r12=120)
        points = real_set.evaluate(characteristic, 10, *mesh, r12=120)
        for g, p in zip(grid, points) if characteristic == 2 else [(grid, points)]:
            assert g.shape == (len(ut), len(lat), len(lon)) and g.flags.c_contiguous
            assert_same_bits(g, p, lambda k: np.unravel_index(k, g.shape))
    assert real_set.grid(1, 10, 6.0, 45.0, lon, r12=120).shape == (1, 1, 600)
    with pytest.raises(ValueError, match="one-dimensional"):
        real_set.grid(1, 10, ut, lat[:, None], lon, r12=120)


@pytest.mark.parametrize("r12, flux, given", [
    (100.0, None, "R12"), (None, 150.0, "FLUX"), (80.0, 150.0, "R12"), (0.0, 150.0, "FLUX"), (None, None, "R12")])
def test_solar_index_settled_as_the_report_programs_do(real_set, r12, flux, given):
    index = ionoplan.settle_solar_index(r12, flux)
    assert index.given == given
    if given == "FLUX":
        assert index.flux == 150.0 and index.r12 == ionoplan.r12_from_flux(150.0)
    else:
        assert index.r12 == (r12 or 0.0) and index.flux == ionoplan.flux_from_r12(r12 or 0.0)
    # Given alone, the index is what evaluate uses: FLUX reaches foE as given.
    if (r12 is None) != (flux is None):
        assert real_set.evaluate(15, 2, 12.0, 10.0, 0.0, r12=r12, flux=flux) == \
            real_set.evaluate(15, 2, 12.0, 10.0, 0.0, **({"r12": index.r12} if given == "R12" else {"flux": index.flux}))


def test_fof2_limited_to_r12_150_and_the_others_not(real_set):
    args = (1, 12.0, LAT, LON[0])
    assert_same_bits(real_set.evaluate(1, *args, r12=250), real_set.evaluate(1, *args, r12=150), lambda k: k)
    assert_same_bits(np.stack(real_set.evaluate(2, *args, r12=250)), np.stack(real_set.evaluate(2, *args, r12=150)),
                     lambda k: k)
    assert (real_set.evaluate(7, *args, r12=250) != real_set.evaluate(7, *args, r12=150)).any()


def test_characteristic_table():
    numbers = [c.number for c in ionoplan.CHARACTERISTICS]
    assert numbers == [1, 2, 3, 4, 5, 6, 7, 9, 11, 15, 17]
    assert all(len(c.label) == 14 for c in ionoplan.CHARACTERISTICS)
    fof2, heights, foe = ionoplan.characteristic(1), ionoplan.characteristic(5), ionoplan.characteristic(15)
    assert (fof2.label, fof2.unit, fof2.record, fof2.levels_r12, fof2.sunspot_limited) == \
        ("foF2 (MHz)    ", "MHz", 4, (0.0, 100.0), True)
    assert (heights.label, heights.unit, heights.record, heights.print_form) == ("H'F(2) Km     ", "km", 8, "I6")
    assert (foe.method, foe.record) == ("foe", None)
    assert ionoplan.characteristic(2).with_deciles and ionoplan.characteristic(3).rounded_to_twentieth
    assert isinstance(ionoplan.__version__, str) and ionoplan.__version__


def test_threads_at_once_give_the_serial_results(real_set, tmp_path):
    # Calls of several characteristics and months, each made serially first,
    # then all at once from many Python threads, on the shared set and on a
    # fresh one whose month files are first read by the racing threads.
    lat = np.linspace(-80, 80, 33, dtype=np.float32)
    lon = np.linspace(-180, 175, 72, dtype=np.float32)
    ut = np.linspace(0, 23, 8, dtype=np.float32)
    mesh = np.meshgrid(ut, lat, lon, indexing="ij")
    calls = [(kind, c, month) for kind in ("grid", "evaluate") for c in (1, 2, 3, 7, 15) for month in (1, 6, 11)]

    def run(coeff_set, call):
        kind, characteristic, month = call
        if kind == "grid":
            value = coeff_set.grid(characteristic, month, ut, lat, lon, r12=75)
        else:
            value = coeff_set.evaluate(characteristic, month, *mesh, r12=75)
        return np.stack(value) if characteristic == 2 else value

    serial = [run(real_set, call) for call in calls]
    for coeff_set in (real_set, ionoplan.CoefficientSet(real_set.folder, threads=4)):
        with concurrent.futures.ThreadPoolExecutor(max_workers=12) as pool:
            concurrent_results = list(pool.map(lambda call: run(coeff_set, call), calls * 2))
        for call, want, got in zip(calls * 2, serial * 2, concurrent_results):
            assert_same_bits(got, want, lambda k: (call, k))


def test_point_threads_do_not_change_values(real_set):
    # Large evaluate calls are split over threads; one thread must agree.
    rng = np.random.default_rng(5)
    ut, lat, lon = rng.uniform(0, 24, 20000), rng.uniform(-90, 90, 20000), rng.uniform(-180, 180, 20000)
    single = ionoplan.CoefficientSet(real_set.folder, threads=1)
    assert_same_bits(np.stack(real_set.evaluate(2, 8, ut, lat, lon, r12=33)),
                     np.stack(single.evaluate(2, 8, ut, lat, lon, r12=33)), lambda k: k)
