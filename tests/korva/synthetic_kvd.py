#!/usr/bin/env python3
"""Writes the tiny synthetic monthly coefficient files used by the korva cases.

The maps are made up so that every printed value can be worked out by hand:
only geographic function 1 (which is 1 at every place) has non-zero
coefficients, so a map value does not depend on the place at all:

  value(R, UT) = c0(R) + c_cos(R) * cos(T),   T = (15 UT - 180) degrees,

with each coefficient interpolated linearly in the sunspot number R between
the two activity levels of its characteristic. The order headers are valid
layouts invented here (not taken from any published set).

  record 4 (foF2, levels 0/100):      c0 5.0 / 10.0, cos(T) 1.0 / 1.0
  record 5 (M(3000)F2, levels 0/100): c0 3.0 / 3.3
  record 2 (foEs median, 10/150):     c0 2.0 / 4.8
  record 3 (foEs lower decile):       c0 1.0 / 2.4
  record 1 (foEs upper decile):       c0 3.0 / 7.2
  record 7 (characteristic 4):        c0 24.5 / 24.5
  record 8 (h'F2, km):                c0 250 / 390
  record 9 (h'F,F2, km):              c0 200 / 340
  record 6: all zero

Usage: synthetic_kvd.py            regenerate every case's file (paths below)
       synthetic_kvd.py OUT R...   one file holding records R in full (the
                                   others as the 4-byte records a loader skips)
"""
import os
import struct
import sys

SHAPES = {1: (5, 55), 2: (7, 61), 3: (5, 55), 4: (13, 76), 5: (9, 49),
          6: (9, 22), 7: (13, 29), 8: (9, 37), 9: (9, 55)}
# Index (from 0) of the last geographic function of longitude order 0..8,
# then the number of UT harmonics.
HEADERS = {
    1: [10, 30, 44, 50, 54, 54, 54, 54, 54, 2],
    2: [12, 34, 50, 56, 60, 60, 60, 60, 60, 3],
    3: [10, 30, 44, 50, 54, 54, 54, 54, 54, 2],
    4: [9, 27, 43, 55, 63, 69, 71, 73, 75, 6],
    5: [8, 22, 32, 40, 44, 46, 48, 48, 48, 4],
    6: [5, 13, 19, 21, 21, 21, 21, 21, 21, 4],
    7: [8, 18, 24, 26, 28, 28, 28, 28, 28, 6],
    8: [8, 20, 28, 32, 36, 36, 36, 36, 36, 4],
    9: [10, 30, 44, 50, 54, 54, 54, 54, 54, 4],
}
# (term, level 1 value, level 2 value) of geographic function 1; term 1 is
# the constant, term 3 the cosine of the first harmonic.
FUNCTION_ONE = {
    1: [(1, 3.0, 7.2)], 2: [(1, 2.0, 4.8)], 3: [(1, 1.0, 2.4)],
    4: [(1, 5.0, 10.0), (3, 1.0, 1.0)], 5: [(1, 3.0, 3.3)], 6: [],
    7: [(1, 24.5, 24.5)], 8: [(1, 250.0, 390.0)], 9: [(1, 200.0, 340.0)],
}

# Which case gets which file (month abbreviation, records in full).
CASES = {
    "deciles_three_pages": ("JAN", [4]),
    "r12_180_limit": ("JAN", [4, 5]),
    "flux_then_continuation3": ("JAN", [2]),
    "continuation_regrid_remonth": ("JAN", [4]),
    "hour_loop_0_23": ("JAN", [4]),
    "hour_loop_23_0": ("JAN", [4]),
    "hour_loop_18_0_minus6": ("JAN", [4]),
    "hour_labels": ("JAN", [4]),
    "missing_coeff_midrun": ("JAN", [4]),
    "list_records": ("JAN", [2]),
    "zero_counts": ("JAN", [2]),
    "thirteen_longitudes": ("JAN", [4]),
    "thirteen_longitudes_forms": ("JAN", [1, 2, 3, 4, 5, 6, 7, 8, 9]),
    "heading_fields": ("JAN", [2]),
    "unavailable_after_maps": ("JAN", [2]),
}


def record_bytes(record, full):
    if not full:
        return b"\0\0\0\0"
    n1, n2 = SHAPES[record]
    header = HEADERS[record] + [0] * 10
    data = bytearray(struct.pack("<20i", *header))
    values = [[[0.0] * n1 for _ in range(n2)] for _ in range(2)]
    for term, low, high in FUNCTION_ONE[record]:
        values[0][0][term - 1] = low
        values[1][0][term - 1] = high
    for level in range(2):
        for j in range(n2):
            data += struct.pack("<%df" % n1, *values[level][j])
    return bytes(data)


def framed(data):
    out = bytearray()
    while len(data) > 128:
        out += bytes([0x81]) + data[:128] + bytes([0x81])
        data = data[128:]
    out += bytes([len(data)]) + data + bytes([len(data)])
    return out


def write_file(path, full_records):
    out = bytearray([0x4B])
    for record in range(1, max(full_records) + 1):
        out += framed(record_bytes(record, record in full_records))
    out += bytes([0x82])
    with open(path, "wb") as f:
        f.write(out)


def main():
    if len(sys.argv) > 2:
        write_file(sys.argv[1], [int(r) for r in sys.argv[2:]])
        return
    here = os.path.dirname(os.path.abspath(__file__))
    for case, (month, records) in CASES.items():
        folder = os.path.join(here, "cases", case, "in")
        os.makedirs(folder, exist_ok=True)
        write_file(os.path.join(folder, "DISKB%s.KVD" % month), records)


if __name__ == "__main__":
    main()
