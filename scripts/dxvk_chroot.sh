#!/bin/bash
# The second Windows of the tests: a Debian unstable chroot with Wine 10,
# DXVK (Direct3D 11 over Vulkan, as Proton runs the launcher) and Mesa's
# lavapipe (Vulkan on the CPU). Made from Debian's packages, kept between
# runs on this machine, and made again when missing or when its package list
# changes. Prints the chroot's folder.
#   scripts/dxvk_chroot.sh            make it if needed
# ZB_DXVK_ROOT chooses the folder (default /var/tmp/zarvel-dxvk-sid).
set -euo pipefail
root="${ZB_DXVK_ROOT:-/var/tmp/zarvel-dxvk-sid}"
packages=(wine wine64 libwine dxvk dxvk-wine64 mesa-vulkan-drivers libvulkan1 xvfb xauth imagemagick xdotool
          ca-certificates python3 openssl procps fonts-droid-fallback libarchive-tools minisign)
wanted="$(printf '%s\n' "${packages[@]}" | md5sum | cut -d' ' -f1)"
stamp="$root/.zarvel-packages"

fail() { echo "dxvk_chroot: $*" >&2; exit 1; }
source "$(dirname "$0")/chroot_mounts.sh"  # as_root, bind_into, undo_mounts

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -x "$root/usr/bin/wine" ]; then
    echo "$root"
    exit 0
fi

mirror="$(grep -h -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
[ -n "$mirror" ] || mirror="$(grep -h -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
[ -n "$mirror" ] || fail "cannot find a Debian mirror in the apt sources"
command -v debootstrap >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null \
    || fail "could not install debootstrap"

# A chroot whose list changed is made again from nothing: nothing half-old stays.
if [ -d "$root" ]; then
    for mounted in $(awk -v r="$root" '$2 ~ "^"r {print $2}' /proc/mounts | sort -r); do
        as_root umount -l "$mounted" || true
    done
    as_root rm -rf --one-file-system "$root"
fi
echo "dxvk_chroot: making the Debian unstable chroot in $root (a few minutes, once)" >&2
as_root mkdir -p "$root"
as_root debootstrap --variant=minbase --components=main,contrib sid "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
    || { tail -20 "$root.debootstrap.log" >&2; fail "debootstrap failed"; }
trap undo_mounts EXIT
trap "exit 130" INT TERM HUP  # a signal ends the script through its EXIT trap
for folder in /proc /sys /dev; do bind_into "$root" "$folder"; done
apt_options=(-o Acquire::Check-Valid-Until=false -o APT::Sandbox::User=root)
as_root chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" update -q >"$root.apt.log" 2>&1 \
    || { tail -20 "$root.apt.log" >&2; fail "apt-get update in the chroot failed"; }
as_root chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y -q \
    --no-install-recommends "${packages[@]}" >>"$root.apt.log" 2>&1 \
    || { tail -20 "$root.apt.log" >&2; fail "installing Wine 10 and DXVK in the chroot failed"; }
as_root chroot "$root" apt-get clean
echo "$wanted" | as_root tee "$stamp" >/dev/null
echo "$root"
