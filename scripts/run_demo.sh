#!/bin/bash
# Sets up everything on a fresh Debian machine and runs the launcher under
# Wine in the demo port folder (build/win/demo), with the stand-in setup
# script on WINEPATH. Xvfb is started only when there is no display.
#   scripts/run_demo.sh                     the window, on $DISPLAY
#   scripts/run_demo.sh --shot out.png [--page N] [--mode switch|android]
#                                           a screenshot run instead
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
shot=""; page=""; mode=""
while [ $# -gt 0 ]; do
    case "$1" in
        --shot) shot="$(realpath -m "$2")"; shift 2 ;;
        --page) page="$2"; shift 2 ;;
        --mode) mode="$2"; shift 2 ;;
        *) echo "usage: $0 [--shot file.png] [--page N] [--mode switch|android]" >&2; exit 2 ;;
    esac
done
"$here/scripts/bootstrap.sh"
"$here/scripts/build.sh" win >/dev/null
source "$here/scripts/wine_env.sh"
export WINEPATH="$(winepath -w "$here/build/win/standins" 2>/dev/null)"
cd "$here/build/win/demo"
[ -n "$page" ] && export ZB_LAUNCHER_PAGE="$page"
[ -n "$mode" ] && export ZB_INSTALLER="$mode"
if [ -n "$shot" ]; then
    export ZB_LAUNCHER_SHOT="$(winepath -w "$shot")"
    timeout 120 wine ./ZarvelBrimletLauncher.exe
    echo "screenshot: $shot"
else
    wine ./ZarvelBrimletLauncher.exe
fi
