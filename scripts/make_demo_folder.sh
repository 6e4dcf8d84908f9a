#!/bin/sh
# Lays out a demo port folder around a built launcher: VERSION, the setup
# script's place, a banner the project draws itself, a stand-in disc image.
# Usage: make_demo_folder.sh <launcher.exe> <destination folder>
set -eu
exe="$1"
dest="$2"
mkdir -p "$dest/setup" "$dest/launcher"
cp "$exe" "$dest/ZarvelBrimletLauncher.exe"
[ -f "$dest/VERSION" ] || printf '0.9.0\n' > "$dest/VERSION"
[ -f "$dest/setup/setup.ps1" ] || printf '# The port setup script lives here; the demo runs a stand-in powershell.exe.\n' > "$dest/setup/setup.ps1"
# A small image with a sound GameCube structure, so the disc check passes it.
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ ! -f "$dest/demo-disc.iso" ] || [ "$(head -c 6 "$dest/demo-disc.iso")" != K4WM2T ]; then
    python3 "$here/tests/e2e/disc_image.py" "$dest/demo-disc.iso"
fi
if [ ! -f "$dest/launcher/banner.jpg" ]; then
    convert -size 1600x400 gradient:'#3b5a9a'-'#141824' \
        -fill '#F2BF3D' -draw 'circle 1300,120 1300,175' \
        -fill '#1e2740' -draw 'polygon 0,400 420,190 760,330 1100,160 1600,360 1600,400' \
        -fill '#27324f' -draw 'polygon 0,400 300,300 640,380 980,270 1600,400' \
        -quality 90 "$dest/launcher/banner.jpg"
fi
