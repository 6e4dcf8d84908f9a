#!/bin/bash
# Everything the project tests, from a fresh Debian machine: installs what is
# missing, builds both trees, runs the native unit tests (sanitized), the
# fuzz targets for a bounded time, the Windows unit tests under Wine, and the
# end-to-end runs of the real launcher exe under Wine and Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

# Each layer's time is printed at the end (and as each layer ends).
times=()
layer=""
layer_start=$SECONDS
step() {
    if [ -n "$layer" ]; then
        times+=("$(printf '%6d s  %s' $((SECONDS - layer_start)) "$layer")")
        echo "--- $layer: $((SECONDS - layer_start)) s"
    fi
    layer="$*"
    layer_start=$SECONDS
    echo; echo "=== $*"
}

step "bootstrap"
scripts/bootstrap.sh
step "floors (no include points up or sideways)"
python3 scripts/check_floors.py
step "build"
scripts/build.sh all

step "native unit tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
build/native/launcher_tests --gtest_brief=1

if [ -x scripts/fuzz.sh ]; then
    step "fuzz targets (bounded)"
    scripts/fuzz.sh "${ZB_FUZZ_SECONDS:-20}"
fi

source scripts/wine_env.sh
export WINEPATH="$(winepath -w "$here/build/win/standins" 2>/dev/null)"
step "Windows unit tests under Wine"
# Through the exit-code runner: the code comes from the Windows side, even if
# Wine kills a slow Unix teardown after the tests have finished.
report="$(mktemp)"
timeout 600 wine build/win/tools/exit_code_runner.exe "$(winepath -w "$report")" \
    "$(winepath -w "$here/build/win/launcher_tests.exe")" --gtest_brief=1 || true
code="$(cat "$report")"; rm -f "$report"
[ "$code" = 0 ] || { echo "Windows unit tests failed (exit code ${code:-none})"; exit 1; }

step "end-to-end runs of the launcher under Wine ($(wine --version))"
export ZB_BUILD_WIN="$here/build/win"
# Both Windows are always tried: a failure of the first does not hide the second.
wine8=0
timeout 2400 python3 tests/e2e/run_suite.py "Wine 8 (wined3d)" || wine8=$?
# Wine and Xvfb of this pass end before the second one starts.
wineserver -k >/dev/null 2>&1 || true

step "end-to-end runs again under Wine 10 + DXVK (Direct3D 11 over Vulkan, as Proton runs the launcher)"
dxvk=0
timeout 2400 scripts/dxvk_run.sh e2e || dxvk=$?
if [ "$wine8" != 0 ] || [ "$dxvk" != 0 ]; then
    step "end to end failed (Wine 8: exit code $wine8, Wine 10 + DXVK: exit code $dxvk)"
    printf '%s\n' "${times[@]}"
    exit 1
fi
step "all tests passed"
echo "time by layer:"
printf '%s\n' "${times[@]}"
