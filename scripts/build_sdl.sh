#!/bin/bash
# Builds the fetched SDL3 (third_party/sdl3) as a static library with only
# what the controllers need, for one tree: `win` (MinGW-w64) or `native`.
# Quick when the machine's build cache has it already (see below).
#
# Built for size: SDL's dynamic API is switched off (its jump table would
# keep every SDL function linked, the video, render, GPU and audio code
# included), each function gets its own section so the launcher's link can
# drop what it never calls, and haptic and sensor support stay out.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:?usage: build_sdl.sh win|native}"
fetched="$here/third_party/sdl3"
[ -f "$fetched/CMakeLists.txt" ] || { echo "build_sdl: SDL3 is missing in $fetched: run scripts/bootstrap.sh" >&2; exit 1; }

# Built once per machine for each tree: the build lives in a cache outside
# the clone (ZB_BUILD_CACHE, else ~/.cache/zarvel-launcher), keyed by SDL's
# version, this script (its options) and the compiler, and build/sdl-<tree>
# points at it. A clean clone finds it there.
if [ "$tree" = win ]; then compiler=x86_64-w64-mingw32-gcc-posix; else compiler=cc; fi
key="$( { cat "$fetched/DEBIAN_VERSION" 2>/dev/null; md5sum < "$0"; md5sum < "$here/cmake/mingw-w64-x86_64.cmake";
          "$compiler" --version | head -1; cmake --version | head -1; } | md5sum | cut -c1-16)"
cache="${ZB_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarvel-launcher}"
built="$cache/sdl-$tree-$key"
link="$here/build/sdl-$tree"
mkdir -p "$here/build"
if [ -f "$built/install/built-from" ]; then
    [ "$(readlink "$link" 2>/dev/null)" = "$built" ] || { rm -rf "$link"; ln -s "$built" "$link"; }
    exit 0
fi
echo "build_sdl: building SDL3 for $tree (a few minutes, once a machine) into $built"
mkdir -p "$cache"
out="$(mktemp -d "$cache/.sdl-$tree-XXXXXX")"
trap 'rm -rf "$out"' EXIT

# The dynamic API can only be switched off in its header: a copy of the
# source is patched, the fetched tree stays as it came.
src="$out/src"
cp -a "$fetched" "$src"
dynapi="$src/src/dynapi/SDL_dynapi.h"
grep -q '^#define SDL_DYNAMIC_API 1' "$dynapi" \
    || { echo "build_sdl: $dynapi has no '#define SDL_DYNAMIC_API 1' to switch off" >&2; exit 1; }
sed -i 's/^#define SDL_DYNAMIC_API 1/#define SDL_DYNAMIC_API 0  \/* switched off by build_sdl.sh *\//' "$dynapi"

options=(-G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$out/install"
         -DCMAKE_POSITION_INDEPENDENT_CODE=ON
         "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections"
         -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF
         -DSDL_INSTALL_DOCS=OFF
         -DSDL_AUDIO=OFF -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_GPU=OFF -DSDL_CAMERA=OFF
         -DSDL_DIALOG=OFF -DSDL_TRAY=OFF -DSDL_POWER=OFF -DSDL_HIDAPI_LIBUSB=OFF
         -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF)
if [ "$tree" = win ]; then
    # SDL's CMake looks for DirectInput only when audio or video is on: without
    # this its DirectInput joystick driver and mappings compile to nothing.
    options+=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DHAVE_DINPUT_H=1)
else
    # Nothing of the desktop: no D-Bus, IBus, udev or io_uring in the test build.
    options+=(-DSDL_UNIX_CONSOLE_BUILD=ON -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF -DSDL_LIBURING=OFF -DSDL_PIPEWIRE=OFF)
fi
cmake -S "$src" -B "$out/build" "${options[@]}" >"$out/configure.log" 2>&1 \
    || { tail -30 "$out/configure.log" >&2; echo "build_sdl: configuring SDL3 for $tree failed" >&2; exit 1; }
if [ "$tree" = win ]; then
    grep -q '^#define SDL_JOYSTICK_DINPUT 1' "$out/build/include-config-minsizerel/build_config/SDL_build_config.h" 2>/dev/null \
        || grep -rq '^#define SDL_JOYSTICK_DINPUT 1' "$out/build" --include=SDL_build_config.h \
        || { echo "build_sdl: SDL's DirectInput joystick driver is not configured" >&2; exit 1; }
fi
ninja -C "$out/build" install >"$out/build.log" 2>&1 \
    || { tail -30 "$out/build.log" >&2; echo "build_sdl: building SDL3 for $tree failed" >&2; exit 1; }
rm -rf "$src" "$out/build"
echo "$key" > "$out/install/built-from"
# Into its place in one step: another build that got there first wins.
mv -T "$out" "$built" 2>/dev/null || true
rm -rf "$link"; ln -s "$built" "$link"
echo "build_sdl: SDL3 for $tree is in $built"
