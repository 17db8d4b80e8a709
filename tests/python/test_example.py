"""The README's example, run as a user runs it: no display, a PNG written."""
import os
import pathlib
import subprocess
import sys

import matplotlib.image
import numpy as np

from conftest import COEFF_DIR

EXAMPLE = pathlib.Path(os.environ["IONO_EXAMPLES_DIR"]) / "fof2_world_map.py"


def test_fof2_world_map_writes_a_png(tmp_path):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND")}
    png = tmp_path / "fof2.png"
    run = subprocess.run([sys.executable, str(EXAMPLE), str(COEFF_DIR), str(png)], env=environment, cwd=tmp_path,
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert "wrote" in run.stdout and "MHz" in run.stdout
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    image = matplotlib.image.imread(png)
    assert image.shape[:2] == (500, 1000)
    # A map, not a blank canvas: many distinct colours.
    assert len(np.unique(image.reshape(-1, image.shape[2]), axis=0)) > 1000
