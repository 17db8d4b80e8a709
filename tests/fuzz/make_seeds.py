#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/).

Seeds come from the project's own examples and test inputs, and from small
synthetic files made here: made-up coefficients in each text form and a few
hand-framed coefficient files. Nothing is taken from the public coefficient
sets. Run it again after adding examples or tests; it replaces the seeds it
writes and leaves other corpus files (kept crash inputs) alone.
"""
import glob
import os
import shutil
import struct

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
SHAPES = [(5, 55), (7, 61), (5, 55), (13, 76), (9, 49), (9, 22), (13, 29), (9, 37), (9, 55)]
LIMITS = [
    [14, 24, 34, 44, 54, 54, 54, 54, 54], [20, 30, 40, 50, 60, 60, 60, 60, 60],
    [14, 24, 34, 44, 54, 54, 54, 54, 54], [11, 19, 27, 35, 43, 51, 59, 67, 75],
    [12, 18, 24, 30, 36, 42, 48, 48, 48], [1, 5, 9, 13, 17, 21, 21, 21, 21],
    [4, 10, 16, 22, 28, 28, 28, 28, 28], [4, 12, 20, 28, 36, 36, 36, 36, 36],
    [14, 24, 34, 44, 54, 54, 54, 54, 54],
]


def map_record(number):
    n1, n2 = SHAPES[number - 1]
    header = LIMITS[number - 1] + [(n1 - 1) // 2] + [0] * 10
    data = struct.pack("<20i", *header)
    for level in range(2):
        for j in range(n2):
            for i in range(n1):
                value = 5.0 + level if (i == 0 and j == 0) else 0.01 * ((i + j) % 5 - 2)
                data += struct.pack("<f", value)
    return data


def frame(records, plans=None):
    out = bytearray([0x4B])
    for k, data in enumerate(records):
        plan = plans[k] if plans and plans[k] else None
        if plan is None:
            plan = []
            rest = len(data)
            while rest > 128:
                plan.append(128)
                rest -= 128
            plan.append(rest)
        at = 0
        for b, size in enumerate(plan):
            mark = 0x81 if b < len(plan) - 1 else size
            out.append(mark)
            out += data[at:at + size]
            out.append(mark)
            at += size
    out.append(0x82)
    return bytes(out)


def coefficient_seeds():
    small = [b"\0\0\0\0"] * 8
    put("coefficient_file", "nine-maps", frame([map_record(r) for r in range(1, 10)]))
    put("coefficient_file", "placeholders-then-record-9", frame(small + [map_record(9)]))
    put("coefficient_file", "record-1-only", frame([map_record(1)]))
    # The same record framed with a block boundary inside a value and a final empty block.
    data = map_record(1)
    plan = [128] * (len(data) // 128) + [len(data) % 128]
    put("coefficient_file", "record-1-odd-blocks", frame([data], [plan]))
    put("coefficient_file", "exact-128-with-empty-tail", frame([bytes(range(128)), b"\0" * 256], [[128, 0], [128, 128, 0]]))
    put("coefficient_file", "empty-records", frame([b""] * 3))
    put("coefficient_file", "bad-mark", b"\x4A" + frame([b"\0\0\0\0"])[1:])
    put("coefficient_file", "bad-trailer", bytes([0x4B, 4, 1, 2, 3, 4, 5, 0x82]))
    put("coefficient_file", "mark-only", b"\x4B")
    # A corrupt header: limits decreasing, harmonic count too large.
    bad = bytearray(map_record(1))
    bad[0:4] = struct.pack("<i", 70)
    bad[36:40] = struct.pack("<i", 40)
    put("coefficient_file", "record-1-bad-header", frame([bytes(bad)]))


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
    coefficient_seeds()
    text_seeds()
    report_program_seeds()
    line_seeds()


if __name__ == "__main__":
    main()
