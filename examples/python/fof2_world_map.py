"""A world map of the median foF2 (MHz) at one hour, drawn with matplotlib.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/fof2_world_map.py build/coeff fof2.png

Arguments: the folder of the monthly coefficient files (kvdtool build makes
them) and the PNG to write. January, 12 UT, R12 100, on a 1-degree grid.
"""
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed: the map goes to a file
import matplotlib.pyplot as plt
import numpy as np

import ionoplan

coeff_dir, png = sys.argv[1], sys.argv[2]
cs = ionoplan.CoefficientSet(coeff_dir)
lat = np.arange(-90.0, 90.5, 1.0)     # degrees north
lon = np.arange(-180.0, 180.5, 1.0)   # degrees east
fof2 = cs.grid(1, 1, 12.0, lat, lon, r12=100)[0]   # month 1, 12 UT: shape (181, 361), MHz

fig, ax = plt.subplots(figsize=(10, 5), layout="constrained")
mesh = ax.pcolormesh(lon, lat, fof2, shading="nearest", cmap="viridis")
lines = ax.contour(lon, lat, fof2, levels=np.arange(2, 16, 2), colors="white", linewidths=0.6)
ax.clabel(lines, fmt="%.0f", fontsize=7)
ax.set(xlabel="longitude (degrees east)", ylabel="latitude (degrees north)", aspect="equal",
       title="median foF2, January, 12 UT, R12 100", xticks=range(-180, 181, 60), yticks=range(-90, 91, 30))
fig.colorbar(mesh, ax=ax, label="foF2 (MHz)", shrink=0.8)
fig.savefig(png, dpi=100)
print(f"wrote {png}: foF2 {np.nanmin(fof2):.1f} to {np.nanmax(fof2):.1f} MHz")
