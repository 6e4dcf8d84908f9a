#!/usr/bin/env python3
"""Writes base/ntfs_upcase_table.inc: the upper-case table NTFS writes to a
new volume since Windows 7 ($UpCase), as ranges.

The table is Unicode's simple upper-case mapping inside the Basic
Multilingual Plane (from Debian's unicode-data package) less the letters NTFS
leaves as they are: those Unicode mapped after the table was frozen, and a
few it never mapped (the micro sign, dotless i, long s, the title-case
digraphs, final sigma, the Greek symbol forms). The list below is the
difference between unicode-data 15.0 and the table that ntfs-3g's
ntfs_upcase_table_build() documents for Windows 6.1; run with another
Unicode version, check the pairs in tests/update/package_checks_test.cpp.

    scripts/make_ntfs_upcase.py [/usr/share/unicode/UnicodeData.txt]
"""
import os
import sys

# Code points (first, last) that Unicode upper-cases and NTFS does not.
NTFS_LEAVES = [
    (0x00B5, 0x00B5), (0x0131, 0x0131), (0x017F, 0x017F), (0x01C5, 0x01C5), (0x01C8, 0x01C8), (0x01CB, 0x01CB),
    (0x01F2, 0x01F2), (0x023F, 0x0240), (0x0252, 0x0252), (0x025C, 0x025C), (0x0261, 0x0261), (0x0265, 0x0266),
    (0x026A, 0x026A), (0x026C, 0x026C), (0x0282, 0x0282), (0x0287, 0x0287), (0x029D, 0x029E), (0x0345, 0x0345),
    (0x03C2, 0x03C2), (0x03D0, 0x03D1), (0x03D5, 0x03D6), (0x03F0, 0x03F1), (0x03F3, 0x03F3), (0x03F5, 0x03F5),
    (0x0525, 0x052F), (0x10D0, 0x10FF), (0x13F8, 0x13FD), (0x1C80, 0x1C88), (0x1D8E, 0x1D8E), (0x1E9B, 0x1E9B),
    (0x1FBE, 0x1FBE), (0x2C5F, 0x2C5F), (0x2CEC, 0x2CEE), (0x2CF3, 0x2CF3), (0x2D27, 0x2D27), (0x2D2D, 0x2D2D),
    (0xA661, 0xA661), (0xA699, 0xA69B), (0xA791, 0xA7FF), (0xAB53, 0xAB53), (0xAB70, 0xABBF),
]


def ntfs_leaves(c):
    return any(first <= c <= last for first, last in NTFS_LEAVES)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
    upper = {}
    with open(source) as f:
        for line in f:
            fields = line.split(";")
            c = int(fields[0], 16)
            if c < 0x10000 and fields[12] and not ntfs_leaves(c):
                u = int(fields[12], 16)
                if u < 0x10000:
                    upper[c] = u
    # Runs of (first, last, step, delta): the same delta every `step` code points.
    runs = []
    for c in sorted(upper):
        delta = upper[c] - c
        if runs:
            first, last, step, d = runs[-1]
            if d == delta and ((step == 0 and c - last in (1, 2)) or (step and c - last == step)):
                runs[-1] = (first, c, c - last if step == 0 else step, d)
                continue
        runs.append((c, c, 0, delta))
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "base", "ntfs_upcase_table.inc")
    with open(out, "w") as f:
        f.write("// Made by scripts/make_ntfs_upcase.py from %s: %d letters in %d runs.\n"
                % (os.path.basename(source), len(upper), len(runs)))
        f.write("// {first, last, step, delta}: first, first + step, ... last map to themselves + delta.\n")
        for first, last, step, delta in runs:
            f.write("{0x%04X, 0x%04X, %d, %d},\n" % (first, last, max(step, 1), delta))
    print("%d letters in %d runs -> %s" % (len(upper), len(runs), os.path.normpath(out)))


main()
