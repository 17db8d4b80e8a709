#!/usr/bin/env python3
"""Turns a report written in disk form (one record a line, carriage-control
character first) into the bytes the printer or the console receives.

Used only to prepare hand-written expected files: the control character is
replaced by its control sequence before the rest of the record
("1" CR LF FF BS SP CR, "0" CR LF CR LF, "+" CR, anything else CR LF; on the
device's first record " " sends nothing and "0" a single CR LF).

Usage: printer_form.py DISK_FORM_FILE OUTPUT_FILE [--console-prefix FILE]
  --console-prefix: the console already holds these bytes (the dialogue),
  so the first record is not the device's first.
"""
import sys


def convert(records, first=True):
    out = bytearray()
    for r in records:
        cc, rest = r[:1], r[1:]
        if cc == b"1":
            seq = b"\r\n\x0c\x08 \r"
        elif cc == b"0":
            seq = b"\r\n" if first else b"\r\n\r\n"
        elif cc == b"+":
            seq = b"\r"
        else:
            seq = b"" if first else b"\r\n"
        out += seq + rest
        first = False
    return out


def main():
    src, dst = sys.argv[1], sys.argv[2]
    prefix = b""
    if len(sys.argv) > 4 and sys.argv[3] == "--console-prefix":
        prefix = open(sys.argv[4], "rb").read()
    data = open(src, "rb").read().replace(b"\r\n", b"\n")
    records = data.split(b"\n")
    if records and records[-1] == b"":
        records.pop()
    with open(dst, "wb") as f:
        f.write(prefix + convert(records, first=not prefix))


if __name__ == "__main__":
    main()
