#!/bin/bash
# Inside the Wine 10 + DXVK chroot (started by scripts/dxvk_run.sh): a fresh
# Wine prefix with DXVK installed, a private Xvfb, then the end-to-end suite
# or the window benchmarks, with DXVK's own log to show which Direct3D ran.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
what="$1"
shift
export WINEPREFIX="$here/build/wineprefix-dxvk"
rm -rf "$WINEPREFIX"
source scripts/wine_env.sh
dxvk-setup install -s -y >/dev/null 2>&1 || { echo "dxvk_inner: dxvk-setup failed" >&2; exit 1; }
logs="$here/build/dxvk-logs"
rm -rf "$logs"; mkdir -p "$logs"
export DXVK_LOG_LEVEL=info DXVK_LOG_PATH="$logs"
export ZB_BUILD_WIN="$here/build/win"
export ZB_E2E_SKIPS="$here/tests/e2e/skips_wine10_dxvk.txt"  # each named with its reason
export ZB_TRUST_CA_IN_SYSTEM_STORE=1  # this chroot's own store (tests/e2e/release_server.py)
echo "Wine: $(wine --version)"

dxvk_version() {
    local line
    line="$(grep -h -m1 -E 'DXVK: v?[0-9]+\.[0-9]' "$logs"/ZarvelBrimletLauncher_*.log 2>/dev/null | head -1 || true)"
    echo "${line:-no DXVK log was written: DXVK did not run}"
}
# The pass counts only if the launcher's Direct3D 11 really was DXVK's: a
# log of DXVK's d3d11 must name the feature level a device was made with.
# Each run rewrites its exe's log, and the last run of one name may be one
# whose device the test makes fail on purpose: any of the launcher's names
# (the tests copy it as the installers too) counts.
dxvk_ran() {
    grep -q -E 'feature level' "$logs"/*_d3d11.log 2>/dev/null
}
not_dxvk="DXVK wrote no log with a \"feature level\" line for the launcher, so Wine's own Direct3D ran instead"

if [ "$what" = run ]; then  # a command of one's own in the prepared prefix, for a closer look
    "$@"
    exit $?
fi

if [ "$what" = bench ]; then
    python3 tests/bench/window_bench.py "$@"
    echo "DXVK's log: $(dxvk_version)"
    dxvk_ran || { echo "the figures above are not DXVK's: $not_dxvk"; exit 1; }
    exit 0
fi

launches="$logs/launches"
set +e
ZB_E2E_LAUNCHES_FILE="$launches" python3 tests/e2e/run_suite.py "Wine 10 + DXVK" "$@"
code=$?
set -e
echo "DXVK's log for the launcher: $(dxvk_version)"
grep -h -m2 -E 'feature level' "$logs"/ZarvelBrimletLauncher_d3d11.log 2>/dev/null | sed 's/^/  /' || true
# (Chosen tests that never start the launcher have nothing to show.)
if [ "$(cat "$launches" 2>/dev/null || echo 1)" != 0 ] && ! dxvk_ran; then
    echo "=== the Wine 10 + DXVK pass failed: $not_dxvk"
    exit 1
fi
exit $code
