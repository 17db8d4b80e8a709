#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/).

Seeds come from the project's own examples and test inputs, and from small
synthetic files made here: made-up coefficients in each text form and a few
hand-framed coefficient files. Nothing is taken from the public coefficient
sets. Run it again after adding examples or tests; it replaces the seeds it
writes and leaves other corpus files (kept crash inputs) alone. The
coefficient-file seeds are packed by kvdtool: build it first (build/, or give
its path as the first argument).
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def copy_inputs(target, pattern, prefix):
    for path in sorted(glob.glob(os.path.join(ROOT, pattern))):
        case = os.path.basename(os.path.dirname(os.path.dirname(path))) if "/in/" in path else \
            os.path.basename(os.path.dirname(path))
        with open(path, "rb") as f:
            put(target, prefix + "-" + case, f.read())


# ------------------------------------------------------------ coefficient files
# The record shapes are read from the model's format header, the one table of
# them; the files are made by kvdtool pack from the text form, so that only
# the damaged seeds are written byte by byte here.
def record_shapes():
    with open(os.path.join(ROOT, "model", "coefficient_format.h")) as f:
        text = f.read()
    table = re.search(r"MAP_RECORD_SHAPE\[MAP_RECORD_COUNT\] = \{(.*?)\};", text, re.S).group(1)
    return [(int(n1), int(n2)) for n1, n2 in re.findall(r"\{(\d+), (\d+)\}", table)]


SHAPES = record_shapes()
LIMITS = [
    [14, 24, 34, 44, 54, 54, 54, 54, 54], [20, 30, 40, 50, 60, 60, 60, 60, 60],
    [14, 24, 34, 44, 54, 54, 54, 54, 54], [11, 19, 27, 35, 43, 51, 59, 67, 75],
    [12, 18, 24, 30, 36, 42, 48, 48, 48], [1, 5, 9, 13, 17, 21, 21, 21, 21],
    [4, 10, 16, 22, 28, 28, 28, 28, 28], [4, 12, 20, 28, 36, 36, 36, 36, 36],
    [14, 24, 34, 44, 54, 54, 54, 54, 54],
]
KVDTOOL = os.path.join(ROOT, "build", "tools", "kvdtool", "kvdtool")


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def map_text(number, header=None):
    """The text form of a synthetic map record (constant 5 or 6, small values)."""
    n1, n2 = SHAPES[number - 1]
    header = header or LIMITS[number - 1] + [(n1 - 1) // 2] + [0] * 10
    out = ["record %d" % number, "header " + " ".join(str(v) for v in header), "shape %d %d" % (n1, n2)]
    for level in range(2):
        out.append("level %d" % (level + 1))
        for j in range(n2):
            vals = [5.0 + level if (i == 0 and j == 0) else 0.01 * ((i + j) % 5 - 2) for i in range(n1)]
            out.append("%d: " % (j + 1) + " ".join("%.9g" % as_float32(v) for v in vals))
    return out


def raw_text(number, data, blocks=None):
    out = ["record %d" % number]
    if blocks:
        out.append("blocks " + " ".join(str(b) for b in blocks))
    out.append("raw %d" % len(data))
    out += [" ".join("%02x" % b for b in data[k:k + 16]) for k in range(0, len(data), 16)]
    return out


def pack(records):
    """The coefficient file of the records' text lines, made by kvdtool pack."""
    lines = ["kvdtext 1"]
    number = 0
    for record in records:
        number += 1
        lines += record(number)
    lines.append("end")
    with tempfile.TemporaryDirectory() as folder:
        text = os.path.join(folder, "seed.txt")
        out = os.path.join(folder, "seed.kvd")
        with open(text, "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([KVDTOOL, "pack", text, "--out", out], check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


def coefficient_seeds():
    def a_map(number):
        return map_text(number)

    def placeholder(number):
        return raw_text(number, b"\0\0\0\0")

    put("coefficient_file", "nine-maps", pack([a_map] * 9))
    put("coefficient_file", "placeholders-then-record-9", pack([placeholder] * 8 + [a_map]))
    put("coefficient_file", "record-1-only", pack([a_map]))
    # The same record with an explicit block plan (the normal one, written out).
    n1, n2 = SHAPES[0]
    size = 80 + 8 * n1 * n2
    plan = [128] * (size // 128) + [size % 128]
    put("coefficient_file", "record-1-odd-blocks",
        pack([lambda number: map_text(number)[:1] + ["blocks " + " ".join(str(b) for b in plan)] + map_text(number)[1:]]))
    put("coefficient_file", "exact-128-with-empty-tail",
        pack([lambda number: raw_text(number, bytes(range(128)), [128, 0]),
              lambda number: raw_text(number, b"\0" * 256, [128, 128, 0])]))
    put("coefficient_file", "empty-records", pack([lambda number: raw_text(number, b"")] * 3))
    # Damaged framings, byte by byte.
    put("coefficient_file", "bad-mark", b"\x4A" + pack([placeholder])[1:])
    put("coefficient_file", "bad-trailer", bytes([0x4B, 4, 1, 2, 3, 4, 5, 0x82]))
    put("coefficient_file", "mark-only", b"\x4B")
    # A corrupt header: limits decreasing, harmonic count too large.
    bad = [70] + LIMITS[0][1:] + [40] + [0] * 10
    put("coefficient_file", "record-1-bad-header", pack([lambda number: map_text(number, bad)]))


# ------------------------------------------------------------ text forms
def e15(value):
    text = "%15.8E" % value
    return text


def values(array, count):
    return [((k * 29 + array * 7) % 101 - 50) * 0.0171 for k in range(count)]


def value_lines(vals, per_line, lead=""):
    lines = []
    for k in range(0, len(vals), per_line):
        lines.append(lead + "".join(e15(v) for v in vals[k:k + per_line]))
    return lines


def its_month_text(month):
    lines = ["month= %d synthetic coefficient file for fuzzing" % month, "IKIM(10,6)"]
    ikim = [LIMITS[0] + [2], LIMITS[1] + [3], LIMITS[2] + [2], LIMITS[3] + [6], LIMITS[4] + [4], LIMITS[5] + [4]]
    for row in ikim:
        lines.append("".join("%5d" % v for v in row))
    arrays = [("XFM3CF(9,49,2)", 882), ("ANEW(3),BNEW(3)", 6), ("XESMCF(7,61,2)", 854),
              ("XESLCF(5,55,2)", 550), ("XESUCF(5,55,2)", 550), ("XERCOF(9,22,2)", 396)]
    for n, (label, count) in enumerate(arrays):
        lines.append(label)
        lines += value_lines(values(n + 1, count), 6)
    return "\r\n".join(lines) + "\r\n"


def text_seeds():
    # Selector byte: 0 ITS month (month = 1 + (byte / 4) % 12), 1 FOF2CCIR, 2 ITU-R, 3 URSI.
    put("public_sets", "its-month-3", bytes([0 + 4 * 2]) + its_month_text(3).encode())
    put("public_sets", "its-month-1-short", bytes([0]) + its_month_text(1)[:3000].encode())
    fof2 = ["foF2 for CCIR coefficients (synthetic)", "month= 1"] + value_lines(values(20, 1976), 6)
    fof2 += ["month= 2"] + value_lines(values(21, 60), 6)
    put("public_sets", "fof2ccir-cut", bytes([1]) + ("\r\n".join(fof2) + "\r\n").encode())
    itu = value_lines(values(30, 2858), 4, " ")
    put("public_sets", "itu-full", bytes([2]) + ("\n".join(itu) + "\n").encode())
    put("public_sets", "itu-cut", bytes([2]) + ("\n".join(itu[:20]) + "\n").encode())
    ursi = value_lines(values(31, 1976), 4, " ")
    put("public_sets", "ursi-full", bytes([3]) + ("\n".join(ursi) + "\n").encode())

    # kvdtool text form.
    def record_text(number, data=None):
        n1, n2 = SHAPES[number - 1]
        out = ["record %d" % number, "header " + " ".join(str(v) for v in LIMITS[number - 1] + [(n1 - 1) // 2] + [0] * 10),
               "shape %d %d" % (n1, n2)]
        for level in (1, 2):
            out.append("level %d" % level)
            for j in range(1, n2 + 1):
                out.append("%d: " % j + " ".join("%.9g" % (0.25 * ((i + j) % 3)) for i in range(n1)))
        return out

    text = ["kvdtext 1", "# synthetic"] + record_text(1) + ["extra 3", "01 02 03"] + \
           ["record 2", "blocks 128 0", "raw 128"] + [" ".join("%02x" % (b % 256) for b in range(k, k + 16)) for k in range(0, 128, 16)] + \
           ["record 3", "raw 4", "00 00 00 00", "end"]
    put("kvd_text", "map-extra-raw", "\n".join(text) + "\n")
    put("kvd_text", "minimal", "kvdtext 1\nrecord 1\nraw 0\nend\n")
    put("kvd_text", "hex-values", "kvdtext 1\r\n" + "".join("record %d\r\nraw 0\r\n" % r for r in range(1, 10)) +
        "record 10\r\nheader " + " ".join(["0"] * 20) +
        "\r\nshape 1 1\r\nlevel 1\r\n1: 0x7fc00000\r\nlevel 2\r\n1: -1.5e-45\r\nend\r\n")


# ------------------------------------------------------------ report programs
def report_program_seeds():
    copy_inputs("korva_input", "tests/korva/cases/*/in/KORVA.DAT", "case")
    copy_inputs("korva_input", "examples/*/KORVA.DAT", "example")
    copy_inputs("peldor_input", "tests/peldor/cases/*/in/PELDOR.DAT", "case")
    copy_inputs("peldor_input", "examples/*/PELDOR.DAT", "example")
    put("korva_input", "all-blocks",
        "    2    3\n      60.0     -30.0\n       0.0      90.0     -90.0\n    0   23    6\n"
        "    1 1994     100.0       0.0\n   15    3\n   17    2\n    2 1994       0.0     150.0\n"
        "    1    1\n    1    1\n      10.0\n      20.0\n   12   12    1\n   12 1994       0.0       0.0\n    3    0\n")
    put("peldor_input", "all-groups",
        "PLACE               51.5      -0.1\n  3\n     0.0  12.0  23.5\n 1995    1\n"
        "    70.0  80.0  90.0 100.0 110.0 120.0 130.0 140.0 150.0 160.0 170.0 180.0\n"
        "   15    3\n   17    2\n 1996    0\n" + "  10.0" * 12 + "\n    2    1\n"
        "POLE                90.0     180.0\n  0\n\n 1997    0\n" + "   0.0" * 12 + "\n    6    0\n")


# ------------------------------------------------------------ tarvonel, ionpoint
def line_seeds():
    for path in sorted(glob.glob(os.path.join(ROOT, "tests/tarvonel/cases/*/in/*.LST"))):
        case = os.path.basename(os.path.dirname(os.path.dirname(path)))
        with open(path, "rb") as f:
            put("tarvonel_lines", "case-" + case, b"80\n" + os.path.basename(path).encode() + b"\n" + f.read())
    put("tarvonel_lines", "controls", b" 7\nREPORT.LST\n1ABCDEF\r\n0X\r\r\n+over\n\f \x1a after mark")
    put("tarvonel_lines", "bad-length", b"8x,\n  CON:\n" + b"A" * 300 + b"\r\nshort\n")
    put("tarvonel_lines", "names", b"-5\nabcdefghijklmnop.LST\n\n")
    put("ionpoint_line", "points",
        "# CHAR MONTH UT LAT LON R12 FLUX\n1 1 12 51.5 -0.1 100 0\n2 6 0 0 0 0 150\n3 12 23.5 -60 270 50 0\n"
        "15 3 6 90 0 0 0\n17 7 12 -45 -180 200 0\n11 2 0 10 10 10 0\n6 9 24 0 360 0 0\n")
    put("ionpoint_line", "bad-points", "8 1 0 0 0 0 0\n1 13 0 0 0 0 0\n1 1 25 0 0 0 0\n1 1 0 91 0 0 0\n"
        "1 1 0 0 0 -1 0\n1 1 0 0 0 0 1e39\nx\n1 1 0 0 0 0\r\n")


def main():
    global KVDTOOL
    if len(sys.argv) > 1:
        KVDTOOL = sys.argv[1]
    coefficient_seeds()
    text_seeds()
    report_program_seeds()
    line_seeds()


if __name__ == "__main__":
    main()
