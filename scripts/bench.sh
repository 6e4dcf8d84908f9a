#!/bin/bash
# Benchmarks: print figures as ratios against a baseline measured in the same
# run. draw_ui runs natively without sanitizers (build/bench); under Wine:
# child output against a raw pipe, start-up, memory and idle CPU against a
# bare Dear ImGui window, and the update download against a bare WinHTTP
# read loop (and curl).
#   scripts/bench.sh [draw_ui frames, default 2000]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/bootstrap.sh"
source "$here/scripts/compiler_cache.sh"
[ -f "$here/build/bench/build.ninja" ] || cmake -S "$here" -B "$here/build/bench" -G Ninja \
    -DZB_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release "${compiler_cache[@]}" >/dev/null
ninja -C "$here/build/bench" draw_ui_bench finder_bench update_apply_bench >/dev/null
"$here/build/bench/draw_ui_bench" "${1:-2000}"
echo
"$here/build/bench/finder_bench"
echo
echo "The finder's frames again, pinned to two cores:"
taskset -c 0,1 "$here/build/bench/finder_bench" | sed -n '/^search of/,$p'
echo
# On the disk of the build tree, as a port folder would be.
"$here/build/bench/update_apply_bench" "$here/build/bench/update apply run"

echo
"$here/scripts/build.sh" win >/dev/null
source "$here/scripts/wine_env.sh"
export ZB_BUILD_WIN="$here/build/win"
export WINEPATH="$(winepath -w "$here/build/win/standins" 2>/dev/null)"
(cd "$here/build/win" && wine tools/child_output_bench.exe)
echo
python3 "$here/tests/bench/window_bench.py"
echo
python3 "$here/tests/bench/download_bench.py"
echo
python3 "$here/tests/bench/disc_check_bench.py"
echo
echo "The window figures again under Wine 10 + DXVK, against the bare window under DXVK:"
"$here/scripts/dxvk_run.sh" bench
