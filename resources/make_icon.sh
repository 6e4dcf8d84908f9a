#!/bin/sh
# Draws the launcher's icon: an amber "Z" stroke on the dark theme colour,
# at 256 and 32 pixels, packed into one .ico (two images).
set -eu
out="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
convert -size 256x256 xc:none -fill '#141824' -draw 'roundrectangle 8,8 247,247 44,44' \
    -fill none -stroke '#F2BF3D' -strokewidth 30 -draw 'polyline 72,72 184,72 72,184 184,184' \
    "PNG32:$work/icon256.png"
convert "$work/icon256.png" -resize 32x32 "PNG32:$work/icon32.png"
convert "$work/icon256.png" "$work/icon32.png" "$out"
