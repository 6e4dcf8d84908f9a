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

if [ "$what" = run ]; then  # a command of one's own in the prepared prefix, for a closer look
    "$@"
    exit $?
fi

if [ "$what" = bench ]; then
    python3 tests/bench/window_bench.py
    echo "DXVK's log: $(dxvk_version)"
    exit 0
fi

set +e
python3 tests/e2e/run_suite.py "Wine 10 + DXVK" "$@"
code=$?
set -e
echo "DXVK's log for the launcher: $(dxvk_version)"
grep -h -m2 -E 'feature level' "$logs"/ZarvelBrimletLauncher_d3d11.log 2>/dev/null | sed 's/^/  /' || true
exit $code
