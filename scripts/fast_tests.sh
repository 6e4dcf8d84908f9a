#!/bin/bash
# The quick loop while working: the floors check, then the native unit and
# headless page tests built without sanitizers (build/fast). Arguments go to
# the test binary, e.g. scripts/fast_tests.sh --gtest_filter='DiscCheck*'.
# Needs a first scripts/bootstrap.sh; the full suite is scripts/test.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
python3 "$here/scripts/check_floors.py"
"$here/scripts/build.sh" fast >/dev/null
exec "$here/build/fast/launcher_tests" --gtest_brief=1 "$@"
