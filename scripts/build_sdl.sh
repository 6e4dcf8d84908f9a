#!/bin/bash
# Builds the fetched SDL3 (third_party/sdl3) as a static library with only
# what the controllers need, for one tree: `win` (MinGW-w64) or `native`.
# Installs into build/sdl-<tree>; quick when that is already there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:?usage: build_sdl.sh win|native}"
src="$here/third_party/sdl3"
out="$here/build/sdl-$tree"
[ -f "$src/CMakeLists.txt" ] || { echo "build_sdl: SDL3 is missing in $src: run scripts/bootstrap.sh" >&2; exit 1; }
stamp="$out/install/built-from"
want="$(cat "$src/DEBIAN_VERSION" 2>/dev/null) $(md5sum "$0" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    exit 0
fi
echo "build_sdl: building SDL3 for $tree (a few minutes, once)"
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/install"
         -DCMAKE_POSITION_INDEPENDENT_CODE=ON
         -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF
         -DSDL_INSTALL_DOCS=OFF
         -DSDL_AUDIO=OFF -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_GPU=OFF -DSDL_CAMERA=OFF
         -DSDL_DIALOG=OFF -DSDL_TRAY=OFF -DSDL_POWER=OFF -DSDL_HIDAPI_LIBUSB=OFF)
if [ "$tree" = win ]; then
    options+=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake")
else
    # Nothing of the desktop: no D-Bus, IBus, udev or io_uring in the test build.
    options+=(-DSDL_UNIX_CONSOLE_BUILD=ON -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_LIBURING=OFF -DSDL_PIPEWIRE=OFF)
fi
rm -rf "$out"
mkdir -p "$out"
cmake -S "$src" -B "$out/build" "${options[@]}" >"$out/configure.log" 2>&1 \
    || { tail -30 "$out/configure.log" >&2; echo "build_sdl: configuring SDL3 for $tree failed" >&2; exit 1; }
ninja -C "$out/build" install >"$out/build.log" 2>&1 \
    || { tail -30 "$out/build.log" >&2; echo "build_sdl: building SDL3 for $tree failed" >&2; exit 1; }
echo "$want" > "$stamp"
echo "build_sdl: SDL3 for $tree is in $out/install"
