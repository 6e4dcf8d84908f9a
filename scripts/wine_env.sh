# Sourced by the run and test scripts: a Wine prefix inside the build tree and
# an X display (a private Xvfb when none is set). Quiet and quick when ready.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"   # no Mono/Gecko prompts

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 120); do
        # The abstract socket too: a chroot (the DXVK pass) has its own /tmp
        # but shares the host's, so two servers of one number would meet there.
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] &&
           ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; then
            Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
            ZB_XVFB_PID=$!
            export DISPLAY=":$n"
            for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
            break
        fi
    done
    [ -n "${DISPLAY:-}" ] || { echo "wine_env: no free display for Xvfb" >&2; return 1; }
fi
# Nothing of Wine or Xvfb outlives the script that sourced this.
# Every command here is guarded: under the caller's "set -e" a failing one
# (no wineserver left to kill) would turn a passing run into exit code 1.
trap 'wineserver -k >/dev/null 2>&1 || true; if [ -n "${ZB_XVFB_PID:-}" ]; then kill "$ZB_XVFB_PID" 2>/dev/null || true; fi' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine_env: creating the Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || { echo "wine_env: wineboot failed" >&2; return 1; }

fi
# A persistent wineserver makes each later wine start quick. Its helper
# services start with the first program; start them here with no terminal or
# pipe attached, so they never hold the output of a later command open.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# Wine ships a do-nothing powershell.exe that exits 0; the tests and the demo
# use the project's stand-in instead, and "no PowerShell" must mean none.
rm -f "$WINEPREFIX/drive_c/windows/system32/WindowsPowerShell/v1.0/powershell.exe" \
      "$WINEPREFIX/drive_c/windows/syswow64/WindowsPowerShell/v1.0/powershell.exe"
# A program that crashes ends at once with its exception code instead of
# hanging in Wine's debugger, so a crash fails a test quickly and clearly:
# the "debugger" is a command that returns straight away.
if ! grep -q '"Debugger"="cmd.exe /c exit"' "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d 'cmd.exe /c exit' /f \
        </dev/null >/dev/null 2>&1 || true
fi
