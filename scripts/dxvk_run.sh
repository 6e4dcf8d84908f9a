#!/bin/bash
# Runs the end-to-end suite (e2e) or the window benchmarks (bench) again in
# the Wine 10 + DXVK chroot (scripts/dxvk_chroot.sh), with the exe, tools and
# stand-ins of the normal Windows build. The repository is bound into the
# chroot at the same path; every mount made here is undone when this script
# ends, also when it fails.
#   scripts/dxvk_run.sh e2e|bench [test ids, e.g. test_pages.PageShots]
#   scripts/dxvk_run.sh run COMMAND...     (in the prepared prefix, for a closer look)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:?usage: dxvk_run.sh e2e|bench [test ids]}"
shift

root="$("$here/scripts/dxvk_chroot.sh")"
[ -x "$here/build/win/ZarvelBrimletLauncher.exe" ] || { echo "dxvk_run: build the Windows tree first" >&2; exit 1; }

source "$here/scripts/chroot_mounts.sh"
cleanup() {
    # The chroot's Wine is ended before its mounts go (its Xvfb ends with
    # the inner script). Nothing is killed by name: the host's own Wine and
    # Xvfb share this process namespace.
    as_root chroot "$root" /usr/bin/env WINEPREFIX="$here/build/wineprefix-dxvk" /usr/lib/x86_64-linux-gnu/wine/wineserver -k 2>/dev/null || true
    undo_mounts
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP  # a signal ends the script through its EXIT trap
for folder in /proc /sys /dev "$here"; do bind_into "$root" "$folder"; done

# Inside: a clean environment, the caller's ZB_ knobs aside.
knobs=()
for name in ZB_KEEP_SHOTS ZB_SHOW_WINE_LOG; do
    [ -n "${!name:-}" ] && knobs+=("$name=${!name}")
done
as_root chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/lib/x86_64-linux-gnu/wine LANG=C.UTF-8 "${knobs[@]}" \
    /bin/bash "$here/scripts/dxvk_inner.sh" "$what" "$@"
