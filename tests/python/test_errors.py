"""Each failure raises its documented Python exception, naming the file
and the condition; none ends the process."""
import os
import shutil
import subprocess

import numpy as np
import pytest

import ionoplan
from conftest import COEFF_DIR, KVDTOOL


def test_the_month_files_themselves_are_usable(real_set):
    # The failures below come from what was done to a copy, not the original.
    for month in range(1, 13):
        real_set.load_month(month)


def test_missing_month_file_is_file_not_found(tmp_path):
    shutil.copy(COEFF_DIR / "DISKBJAN.KVD", tmp_path)
    cs = ionoplan.CoefficientSet(tmp_path)
    assert np.isfinite(cs.evaluate(1, 1, 12.0, 0.0, 0.0, r12=10))
    for call in (lambda: cs.evaluate(1, 2, 12.0, 0.0, 0.0, r12=10),
                 lambda: cs.grid(3, 2, [0.0], [0.0], [0.0], r12=10),
                 lambda: cs.load_month(2)):
        with pytest.raises(FileNotFoundError) as caught:
            call()
        assert caught.value.filename == str(tmp_path / "DISKBFEB.KVD")
        assert "DISKBFEB.KVD" in str(caught.value) and "No such file or directory" in str(caught.value)


def test_a_folder_that_is_not_there_fails_when_the_set_is_made(tmp_path):
    (tmp_path / "plain").write_text("not a folder")
    for folder, raised in ((tmp_path / "nowhere", FileNotFoundError), (tmp_path / "plain", NotADirectoryError)):
        with pytest.raises(raised) as caught:
            ionoplan.CoefficientSet(folder)
        assert isinstance(caught.value, OSError) and caught.value.filename == str(folder)


def test_a_folder_replaced_by_a_file_after_the_set_is_made(tmp_path):
    # The month's file is then opened through a file: Python's own subclass
    # of OSError for ENOTDIR comes out, not a RuntimeError of the binding.
    folder = tmp_path / "coeff"
    folder.mkdir()
    cs = ionoplan.CoefficientSet(folder)
    folder.rmdir()
    folder.write_text("not a folder")
    with pytest.raises(NotADirectoryError, match="DISKBMAR.KVD"):
        cs.evaluate(7, 3, 0.0, 0.0, 0.0, r12=10)


def test_a_directory_for_a_month_file(tmp_path):
    (tmp_path / "DISKBAPR.KVD").mkdir()
    with pytest.raises(IsADirectoryError, match="DISKBAPR.KVD"):
        ionoplan.CoefficientSet(tmp_path).evaluate(1, 4, 0.0, 0.0, 0.0, r12=10)


def test_a_fifo_for_a_month_file(tmp_path):
    # Refused before it is opened for reading (nothing would ever come out
    # of it): no system call failed, so no "[Errno 0]" in the message.
    os.mkfifo(tmp_path / "DISKBJUN.KVD")
    with pytest.raises(OSError) as caught:
        ionoplan.CoefficientSet(tmp_path).evaluate(1, 6, 0.0, 0.0, 0.0, r12=10)
    assert str(caught.value).endswith("it is a FIFO (named pipe), not a regular file: '%s'"
                                      % (tmp_path / "DISKBJUN.KVD"))
    assert "Errno" not in str(caught.value)


def with_bad_header(data, folder):
    """The file with record 4's first header entry (the last geographic
    function of longitude order 0) set to -2, packed by kvdtool."""
    source = folder / "source.KVD"
    source.write_bytes(data)
    text = subprocess.run([KVDTOOL, "unpack", str(source)], check=True, capture_output=True, text=True).stdout
    at = text.index("record 4\nheader ") + len("record 4\nheader ")
    (folder / "bad.txt").write_text(text[:at] + "-2" + text[text.index(" ", at):])
    subprocess.run([KVDTOOL, "pack", str(folder / "bad.txt"), "--out", str(source)], check=True, capture_output=True)
    return source.read_bytes()


@pytest.mark.parametrize("make, characteristic, condition", [
    (lambda data, folder: b"\x00\x01garbage" * 10, 1, "not a coefficient file"),
    (lambda data, folder: data[: len(data) // 3], 1, "end of file inside record 3"),
    (lambda data, folder: b"", 3, "the file is empty"),
    (lambda data, folder: data, 5, "the file holds 6 records"),  # the public sets have no h'F2 map (record 8)
    (lambda data, folder: data[:-2000], 3, "end of file inside record 5"),
    (with_bad_header, 1, "header entry"),
])
def test_unusable_file_is_coefficient_file_error(tmp_path, make, characteristic, condition):
    (tmp_path / "DISKBMAY.KVD").write_bytes(make((COEFF_DIR / "DISKBMAY.KVD").read_bytes(), tmp_path))
    cs = ionoplan.CoefficientSet(tmp_path)
    for call in (lambda: cs.evaluate(characteristic, 5, 12.0, 0.0, 0.0, r12=10),
                 lambda: cs.grid(characteristic, 5, [12.0], [0.0], [0.0], r12=10)):
        with pytest.raises(ionoplan.CoefficientFileError) as caught:
            call()
        error = caught.value
        assert error.file == str(tmp_path / "DISKBMAY.KVD")
        assert condition in error.condition
        assert error.file in str(error) and error.condition in str(error)


NUMBERS = dict(ut=[1.0, 2.0], lat=[10.0, 20.0], lon=[0.0, 5.0])


@pytest.mark.parametrize("changes, message", [
    (dict(characteristic=8), "characteristic 8 is not given"),
    (dict(characteristic=0), "characteristic 0 is not given"),
    (dict(month=0), "month 0 is outside 1..12"),
    (dict(month=13), "month 13 is outside 1..12"),
    (dict(lat=[10.0, 90.5]), r"lat 90.5 at index \(?1,?\)? is outside -90..90"),
    (dict(lat=[-91.0, 0.0]), "lat -91 .*outside -90..90"),
    (dict(lon=[0.0, np.inf]), "lon inf .*not a finite number"),
    (dict(ut=[-np.inf, 0.0]), "ut -inf .*not a finite number"),
    (dict(r12=np.nan), "R12 nan is not a finite number"),
    (dict(r12=None, flux=np.inf), "FLUX inf is not a finite number"),
    (dict(r12=None, flux=-100.0), "FLUX -100 gives no R12"),
    (dict(r12=1e39), "R12 1e.39 is not a finite number"),
    # The solar index: exactly one, and no sunspot number below 0.
    (dict(r12=None), "give the solar index: r12=R12, r12_v2=R12 .version 2. or flux=FLUX"),
    (dict(r12=100.0, flux=200.0), "give one solar index, r12, r12_v2 or flux, not two"),
    (dict(r12=None, r12_v2=140.0, flux=200.0), "not two"),
    (dict(r12=None, r12_v2=-20.0), "R12 .version 2. -20 is negative"),
    (dict(r12=-20.0), "R12 -20 is negative"),
    (dict(r12=None, flux=50.0), "FLUX 50 gives R12 -19.3.*below 0"),
])
@pytest.mark.parametrize("function", ["evaluate", "grid"])
def test_bad_arguments_are_value_errors(real_set, function, changes, message):
    arguments = dict(characteristic=1, month=1, r12=50.0, flux=None, **NUMBERS)
    arguments.update(changes)
    with pytest.raises(ValueError, match=message):
        getattr(real_set, function)(**arguments)


@pytest.mark.parametrize("function", [ionoplan.evaluate, ionoplan.grid])
def test_module_functions_take_only_the_closed_forms(function):
    assert np.isfinite(function(15, 1, 12.0, 0.0, 0.0, r12=10)).all()
    with pytest.raises(ValueError, match="characteristic 1 is a numerical map"):
        function(1, 1, 12.0, 0.0, 0.0, r12=10)


@pytest.mark.parametrize("ut", [None, "noon", [1.0, "x"]])
def test_inputs_that_are_no_numbers(real_set, ut):
    with pytest.raises((TypeError, ValueError)):
        real_set.evaluate(1, 1, ut, 0.0, 0.0, r12=10)
    with pytest.raises(TypeError):
        real_set.evaluate(1, 1, 0.0, 0.0, 0.0, r12="high")


def test_table_lookups():
    with pytest.raises(ValueError, match="characteristic 10 is not given .1 2 3 4 5 6 7 9 11 15 17."):
        ionoplan.characteristic(10)
    with pytest.raises(ValueError, match="month 13"):
        ionoplan.CoefficientSet("").month_file(13)


@pytest.mark.parametrize("index, message", [
    (dict(), "give the solar index"), (dict(r12=100, flux=150), "not two"), (dict(flux=50), "below 0")])
def test_a_circuit_takes_exactly_one_solar_index(real_set, index, message):
    with pytest.raises(ValueError, match=message):
        real_set.circuit(51.5, -0.1, 40.7, -74.0, 3, 12.0, **index)


@pytest.mark.parametrize("threads", [-1, 1025, 2**31, 2**70])
def test_threads_outside_0_to_1024_are_value_errors(threads):
    with pytest.raises(ValueError, match="threads must be 0..1024"):
        ionoplan.CoefficientSet("", threads=threads)
