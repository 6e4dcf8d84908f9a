#!/bin/sh
# Draws the launcher's icon: an amber "Z" stroke on the dark theme colour,
# at 256 and 32 pixels, packed into one .ico (two images).
#
# The .ico is packed here rather than by ImageMagick: its ICO writer stores
# the 256-pixel image as PNG in some releases and as a 262 KB bitmap in
# others (Debian 12's 6.9.11-60+deb12u17 does the latter), and the icon is
# part of the exe. The 256 image goes in as PNG (Windows reads that from
# Vista on), the 32 one as the bitmap ImageMagick makes of it.
set -eu
out="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none -fill '#141824' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill none -stroke '#F2BF3D' -strokewidth 30 -draw 'polyline 72,72 184,72 72,184 184,184' \
    "PNG32:$work/icon256.png"
convert "$work/icon256.png" -resize 32x32 "PNG32:$work/icon32.png"
convert "$work/icon32.png" "$work/icon32.ico"
python3 - "$work/icon256.png" "$work/icon32.ico" "$out" <<'PY'
import struct, sys
png = open(sys.argv[1], "rb").read()
small = open(sys.argv[2], "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", small, 0)
assert kind == 1 and count == 1, "ImageMagick's 32-pixel .ico holds one icon image"
width, height, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", small, 6)
bitmap = small[offset:offset + size]
entries = [(256, 256, png), (width, height, bitmap)]
header = struct.pack("<HHH", 0, 1, len(entries))
at = 6 + 16 * len(entries)
directory = b""
for w, h, data in entries:
    # 0 stands for 256 in an icon directory.
    directory += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), at)
    at += len(data)
open(sys.argv[3], "wb").write(header + directory + b"".join(data for _, _, data in entries))
PY
