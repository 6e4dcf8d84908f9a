#!/bin/bash
# Configures and builds one or both trees: build/native (sanitized portable
# modules and tests) and build/win (the Windows launcher, stand-ins, tests);
# `fast` builds build/fast, the native tests without sanitizers (the quick
# loop of scripts/fast_tests.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-all}"
source "$here/scripts/compiler_cache.sh"
if [ "$what" = all ] || [ "$what" = native ]; then
    "$here/scripts/build_sdl.sh" native
    [ -f "$here/build/native/build.ninja" ] || cmake -S "$here" -B "$here/build/native" -G Ninja \
        "${compiler_cache[@]}" >/dev/null
    ninja -C "$here/build/native"
fi
if [ "$what" = fast ]; then
    "$here/scripts/build_sdl.sh" native
    [ -f "$here/build/fast/build.ninja" ] || cmake -S "$here" -B "$here/build/fast" -G Ninja \
        -DZB_SANITIZE=OFF -DSDL3_DIR="$here/build/sdl-native/install/lib/cmake/SDL3" \
        "${compiler_cache[@]}" >/dev/null
    ninja -C "$here/build/fast" launcher_tests
fi
if [ "$what" = all ] || [ "$what" = win ]; then
    "$here/scripts/build_sdl.sh" win
    [ -f "$here/build/win/build.ninja" ] || cmake -S "$here" -B "$here/build/win" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release "${compiler_cache[@]}" >/dev/null
    ninja -C "$here/build/win"
fi
