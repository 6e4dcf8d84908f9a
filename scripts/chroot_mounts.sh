# Sourced by the DXVK chroot scripts: bind mounts into a chroot, recorded so
# that undo_mounts takes every one of them away again, newest first.
chroot_mounts=()

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# bind_into ROOT FOLDER: FOLDER (with what is mounted below it) at the same
# path inside ROOT; mounts made later on the host do not leak in.
bind_into() {
    as_root mkdir -p "$1$2"
    as_root mount --rbind "$2" "$1$2"
    as_root mount --make-rslave "$1$2"
    chroot_mounts+=("$1$2")
}

undo_mounts() {
    local i
    for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
        as_root umount -R "${chroot_mounts[i]}" 2>/dev/null || as_root umount -l "${chroot_mounts[i]}" 2>/dev/null || true
    done
    chroot_mounts=()
}
