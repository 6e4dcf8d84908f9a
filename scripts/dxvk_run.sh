#!/bin/bash
# Runs the end-to-end suite (e2e) or the window benchmarks (bench) again in
# the Wine 10 + DXVK chroot (scripts/dxvk_chroot.sh), with the exe, tools and
# stand-ins of the normal Windows build. The repository is bound into the
# chroot at the same path; every mount made here is undone when this script
# ends, also when it fails.
#   scripts/dxvk_run.sh e2e|bench [test ids, e.g. test_pages.PageShots]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:?usage: dxvk_run.sh e2e|bench [test ids]}"
shift
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

root="$("$here/scripts/dxvk_chroot.sh")"
[ -x "$here/build/win/ZarvelBrimletLauncher.exe" ] || { echo "dxvk_run: build the Windows tree first" >&2; exit 1; }

mounts=()
cleanup() {
    # Whatever still runs inside (Wine, Xvfb) is ended before its mounts go.
    as_root chroot "$root" /bin/sh -c 'wineserver -k 2>/dev/null; pkill -x Xvfb 2>/dev/null; true' || true
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        as_root umount -R "${mounts[i]}" 2>/dev/null || as_root umount -l "${mounts[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
for m in proc sys dev; do
    as_root mount --rbind "/$m" "$root/$m"
    as_root mount --make-rslave "$root/$m"
    mounts+=("$root/$m")
done
as_root mkdir -p "$root$here"
as_root mount --bind "$here" "$root$here"
mounts+=("$root$here")

# Inside: a clean environment, the caller's ZB_ knobs aside.
knobs=()
for name in ZB_KEEP_SHOTS ZB_SHOW_WINE_LOG; do
    [ -n "${!name:-}" ] && knobs+=("$name=${!name}")
done
as_root chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "${knobs[@]}" \
    /bin/bash "$here/scripts/dxvk_inner.sh" "$what" "$@"
