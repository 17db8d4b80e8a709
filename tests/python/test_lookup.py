"""ionoplan.CoefficientSet() without a folder finds one as the programs do:
set=, then IONOPLAN_COEFF_DIR when not empty, then the current directory when
it holds a monthly file, then the installed set beside the module
(PREFIX/<package folder>/ionoplan*.so -> PREFIX/share/ionoplan/its), then the
build tree's its set for the module of the build tree."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

import ionoplan

BUILD_SETS = pathlib.Path(os.environ["IONO_COEFF_DIR"]).parent


def with_file(folder):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "DISKBJUN.KVD").write_bytes(b"\0")
    return folder


@pytest.mark.parametrize("env, current_holds_file, kwargs, want", [
    ("TMP/from/env", True, {}, "TMP/from/env"),
    ("relative/env", False, {}, "relative/env"),
    ("", True, {}, ""),
    (None, True, {}, ""),
    (None, False, {}, str(BUILD_SETS / "its")),
    ("TMP/from/env", True, {"set": "itu"}, str(BUILD_SETS / "itu")),
    ("TMP/from/env", True, {"folder": "given"}, "given"),
])
def test_order_in_the_build_tree(tmp_path, monkeypatch, env, current_holds_file, kwargs, want):
    # TMP: an absolute folder under the test's own; every folder named exists
    # (a missing one fails when the set is made).
    env = env and env.replace("TMP", str(tmp_path))
    want = want.replace("TMP", str(tmp_path))
    monkeypatch.chdir(tmp_path)
    if env is None:
        monkeypatch.delenv("IONOPLAN_COEFF_DIR", raising=False)
    else:
        monkeypatch.setenv("IONOPLAN_COEFF_DIR", env)
        if env:
            (tmp_path / env).mkdir(parents=True, exist_ok=True)
    if "folder" in kwargs:
        (tmp_path / kwargs["folder"]).mkdir(parents=True, exist_ok=True)
    if current_holds_file:
        with_file(tmp_path)
    assert ionoplan.CoefficientSet(**kwargs).folder == want


def test_a_folder_found_but_not_there_fails_when_the_set_is_made(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("IONOPLAN_COEFF_DIR", str(tmp_path / "nowhere"))
    with pytest.raises(FileNotFoundError, match="nowhere"):
        ionoplan.CoefficientSet()


@pytest.mark.parametrize("kwargs, message", [
    ({"set": "nasa"}, 'set is "its", "itu" or "ursi", not "nasa"'),
    ({"set": "its", "folder": "x"}, "a folder or a set, not both"),
])
def test_bad_choices_are_value_errors(kwargs, message):
    with pytest.raises(ValueError, match=message):
        ionoplan.CoefficientSet(**kwargs)


def module_copy(prefix):
    """The built module copied where an install into prefix puts it."""
    folder = prefix / os.environ["IONO_PYTHON_INSTALL_DIR"]
    folder.mkdir(parents=True)
    shutil.copy(ionoplan.__file__, folder)
    return folder


def folder_from_copy(package_folder, cwd):
    environment = {k: v for k, v in os.environ.items() if k != "IONOPLAN_COEFF_DIR"}
    environment["PYTHONPATH"] = str(package_folder)
    return subprocess.run([sys.executable, "-c", "import ionoplan; print(ionoplan.CoefficientSet().folder)"],
                          cwd=cwd, env=environment, capture_output=True, text=True)


def test_installed_set_beside_the_module(tmp_path):
    package_folder = module_copy(tmp_path / "prefix")
    its = with_file(tmp_path / "prefix/share/ionoplan/its")
    (tmp_path / "work").mkdir()
    run = folder_from_copy(package_folder, tmp_path / "work")
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == str(its.resolve())


def test_none_found_names_every_place():
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="ionoplan-lookup-"))
    try:
        package_folder = module_copy(prefix)
        (prefix / "work").mkdir()
        run = folder_from_copy(package_folder, prefix / "work")
        assert run.returncode != 0
        assert "FileNotFoundError: finding the coefficient files: no monthly coefficient files" in run.stderr
        real = prefix.resolve()
        for place in ("the environment variable IONOPLAN_COEFF_DIR (not set)",
                      f"the current folder {real / 'work'} (no DISKBxxx.KVD in it)",
                      f"the installed set {real / 'share/ionoplan/its'} (no such folder)",
                      "the build tree's set "):
            assert place in run.stderr
    finally:
        shutil.rmtree(prefix)
