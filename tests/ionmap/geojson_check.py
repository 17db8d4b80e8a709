"""ionmap world --out FILE.geojson, read back with Python's json: a valid
RFC 7946 FeatureCollection (ionmap area too; rings closed, exteriors counterclockwise and
holes clockwise, longitudes within -180..180 also for a region across the
antimeridian), the run's provenance in the foreign member "ionoplan", the
levels of the bands (the amateur band edges for the MUF), and a node inside
each band whose value, as ionpoint gives it, lies between the band's levels.

    geojson_check.py IONMAP IONPOINT COEFF_DIR WORK_DIR
"""
import csv
import json
import os
import subprocess
import sys

IONMAP, IONPOINT, COEFF_DIR, WORK = sys.argv[1:5]
HAM_EDGES = [1.8, 3.5, 5.3, 7, 10.1, 14, 18.068, 21, 24.89, 28]
failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


def ionmap(*args):
    subprocess.run([IONMAP, "world", *args, "--coeff-dir", COEFF_DIR], check=True, cwd=WORK)


def area(ring):
    return 0.5 * sum(ring[k][0] * ring[k + 1][1] - ring[k + 1][0] * ring[k][1] for k in range(len(ring) - 1))


def in_ring(ring, x, y):
    inside = False
    for (x0, y0), (x1, y1) in zip(ring, ring[1:]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) / (y1 - y0) * (x1 - x0):
            inside = not inside
    return inside


def polygons(feature):
    geometry = feature["geometry"]
    return [geometry["coordinates"]] if geometry["type"] == "Polygon" else geometry["coordinates"]


def in_band(feature, x, y):
    return any(in_ring(p[0], x, y) and not any(in_ring(h, x, y) for h in p[1:]) for p in polygons(feature))


def read_valid(name, quantity):
    """The file parsed back and checked for RFC 7946; its features."""
    with open(os.path.join(WORK, name)) as f:
        collection = json.load(f)
    check(collection.get("type") == "FeatureCollection", name + ": a FeatureCollection")
    member = collection.get("ionoplan", {})
    check(member.get("quantity") == quantity and "history" in member and len(member.get("coefficient_sha256", [])) == 1,
          name + ": the provenance in the foreign member ionoplan")
    problems = []
    for feature in collection["features"]:
        props = feature["properties"]
        if set(props) != {"lower", "upper", "unit", "quantity"} or feature["geometry"]["type"] not in ("Polygon", "MultiPolygon"):
            problems.append("properties or geometry type %r" % props)
        for polygon in polygons(feature):
            for k, ring in enumerate(polygon):
                if len(ring) < 4 or ring[0] != ring[-1]:
                    problems.append("a ring not closed")
                if (area(ring) > 0) != (k == 0):
                    problems.append("ring %d of a polygon turns the wrong way" % k)
                if len(set(map(tuple, ring[:-1]))) != len(ring) - 1:
                    problems.append("a ring passes a vertex twice")
                if any(abs(x) > 180 or abs(y) > 90 for x, y in ring):
                    problems.append("a position out of range")
    check(not problems, name + ": rings closed, right-handed, simple, within range" + (": " + problems[0] if problems else ""))
    return collection


os.makedirs(WORK, exist_ok=True)

# The MUF: the amateur band edges as levels.
ionmap("muf", "--month", "1", "--ut", "12", "--r12", "100", "--out", "muf.geojson")
muf = read_valid("muf.geojson", "muf3000f2")
check(muf["ionoplan"]["levels"] == HAM_EDGES, "muf.geojson: the levels are the amateur band edges")
bounds = [(f["properties"]["lower"], f["properties"]["upper"]) for f in muf["features"]]
check(all(l is None or l in HAM_EDGES for l, u in bounds) and all(u is None or u in HAM_EDGES for l, u in bounds) and
      all(u is None or l is None or HAM_EDGES.index(u) == HAM_EDGES.index(l) + 1 for l, u in bounds),
      "muf.geojson: each band between consecutive levels")

# foF2 on a 2 degree grid, with the same grid as CSV: a node inside each band.
ionmap("1", "--month", "1", "--ut", "12", "--r12", "100", "--step", "2", "--out", "fof2.geojson")
ionmap("1", "--month", "1", "--ut", "12", "--r12", "100", "--step", "2", "--out", "fof2.csv")
fof2 = read_valid("fof2.geojson", "fof2")
with open(os.path.join(WORK, "fof2.csv")) as f:
    nodes = [(float(r["longitude"]), float(r["latitude"]), r["fof2"]) for r in csv.DictReader(f)]
picked = []
for feature in fof2["features"]:
    lower, upper = feature["properties"]["lower"], feature["properties"]["upper"]
    node = next((n for n in nodes if abs(n[0]) < 180 and abs(n[1]) < 90 and in_band(feature, n[0], n[1])), None)
    if node is None:
        check(False, "fof2.geojson: band %s..%s holds a node" % (lower, upper))
        continue
    picked.append((node, lower, upper))
queries = "".join("1 1 12 %.9g %.9g 100 0\n" % (n[1], n[0]) for n, _, _ in picked)
library = subprocess.run([IONPOINT, "--coeff-dir", COEFF_DIR, "-"], input=queries, capture_output=True, text=True,
                         check=True).stdout.split()
for ((lon, lat, text), lower, upper), value in zip(picked, library):
    check(value == text and (lower is None or float(value) >= lower) and (upper is None or float(value) < upper),
          "fof2.geojson: at %g, %g (inside band %s..%s) the library gives %s" % (lat, lon, lower, upper, value))

# A region across the antimeridian: every ring cut there, shifted into range.
ionmap("1", "--month", "7", "--ut", "0", "--r12", "50", "--step", "5", "--region", "90/270/-60/60", "--out", "pacific.geojson")
pacific = read_valid("pacific.geojson", "fof2")
longitudes = [x for f in pacific["features"] for p in polygons(f) for r in p for x, _ in r]
check(all(90 <= x <= 180 or -180 <= x <= -90 for x in longitudes) and
      all(x in longitudes for x in (90, 180, -180, -90)),
      "pacific.geojson: 90..270 E drawn as 90..180 and -180..-90")

# ionmap area: the basic MUF from a transmitter, on the band edges too.
subprocess.run([IONMAP, "area", "51,0", "--month", "1", "--ut", "12", "--r12", "100", "--step", "3",
                "--coeff-dir", COEFF_DIR, "--out", "area.geojson"], check=True, cwd=WORK)
circuit_map = read_valid("area.geojson", "bmuf")
check(circuit_map["ionoplan"]["levels"] == HAM_EDGES, "area.geojson: the basic MUF's levels are the amateur band edges")

# --levels and --range set the GeoJSON levels as they set the pictures' steps.
for option, want in ((("--levels", "4,8,12"), [4, 8, 12]), (("--range", "2/10/4"), [2, 6, 10])):
    name = "asked%s.geojson" % option[0].replace("-", "_")
    ionmap("1", "--month", "1", "--ut", "12", "--r12", "100", "--step", "10", *option, "--out", name)
    check(read_valid(name, "fof2")["ionoplan"]["levels"] == want, "%s: %s %s gives the levels %s" % (name, *option, want))

# A version 2 R12: both numbers in the provenance, as in the netCDF attributes.
ionmap("1", "--month", "3", "--ut", "6", "--r12-v2", "100", "--step", "10", "--out", "v2.geojson")
v2 = read_valid("v2.geojson", "fof2")["ionoplan"]
check(v2.get("r12_v2") == 100 and v2.get("r12") == 70 and abs(v2.get("v2_ratio", 0) - 0.7) < 1e-6,
      "v2.geojson: R12 70 from the version 2 R12 100, both recorded")

if failures:
    print("geojson_check: %d checks failed" % len(failures), file=sys.stderr)
    sys.exit(1)
