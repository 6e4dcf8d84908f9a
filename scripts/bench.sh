#!/bin/bash
# Benchmarks, built without sanitizers in build/bench: prints figures as
# ratios against a baseline measured in the same run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/bootstrap.sh"
[ -f "$here/build/bench/build.ninja" ] || cmake -S "$here" -B "$here/build/bench" -G Ninja \
    -DZB_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$here/build/bench" draw_ui_bench >/dev/null
"$here/build/bench/draw_ui_bench" "${1:-2000}"
