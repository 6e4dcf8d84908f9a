#!/bin/bash
# Installs what a fresh Debian machine lacks for building and testing the
# launcher, and fetches the Dear ImGui sources into third_party/ (git-ignored).
# Safe to run again: every step checks first and is quick when done already.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
third="$here/third_party"

fail() { echo "bootstrap: $*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Debian packages: the cross compiler, Wine, Xvfb, test tools and fonts.
packages=(cmake ninja-build make g++ clang libclang-rt-14-dev
          mingw-w64 g++-mingw-w64-x86-64-posix
          wine wine64 xvfb xdotool x11-utils imagemagick
          googletest fonts-dejavu-core xz-utils python3 ca-certificates openssl curl)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q || fail "apt-get update failed"
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}" \
        || fail "could not install: ${missing[*]}"
fi
[ -x /usr/bin/x86_64-w64-mingw32-g++-posix ] || fail "x86_64-w64-mingw32-g++-posix is missing after the install"
[ -d /usr/src/googletest/googletest ] || fail "GoogleTest sources are missing in /usr/src/googletest"

# Dear ImGui 1.92.x from Debian unstable's source package. Debian stable has
# only 1.86, which lacks the 1.92 font API the launcher uses.
imgui_dir="$third/imgui"
if [ ! -f "$imgui_dir/imgui.h" ] || [ ! -f "$imgui_dir/backends/imgui_impl_dx11.cpp" ]; then
    echo "bootstrap: fetching Dear ImGui from Debian unstable's sources"
    work="$third/.imgui-fetch"
    rm -rf "$work"; mkdir -p "$work/lists/partial" "$work/archives/partial"
    # Use the mirror this machine's apt already uses, so no host is written here.
    mirror="$(grep -h -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
    if [ -z "$mirror" ]; then
        mirror="$(grep -h -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
    fi
    [ -n "$mirror" ] || fail "cannot find a Debian mirror in the apt sources"
    echo "deb-src [trusted=yes] $mirror unstable main" > "$work/sources.list"
    opts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o Dir::Etc::sourceparts=/dev/null
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
          -o APT::Sandbox::User=root)
    apt-get "${opts[@]}" update -q >/dev/null || fail "apt-get update for the unstable sources failed"
    (cd "$work" && apt-get "${opts[@]}" source --download-only imgui >/dev/null) \
        || fail "apt-get source imgui failed"
    tarball="$(ls "$work"/imgui_*.orig.tar.* 2>/dev/null | head -1 || true)"
    [ -n "$tarball" ] || fail "no imgui .orig tarball was downloaded"
    version="$(basename "$tarball" | sed -E 's/^imgui_([0-9.]+[a-z]*).*/\1/')"
    case "$version" in
        1.92*) ;;
        *) fail "Debian unstable offers imgui $version; the launcher needs 1.92.x" ;;
    esac
    mkdir -p "$work/unpack"
    tar -xf "$tarball" -C "$work/unpack" || fail "cannot unpack $tarball"
    src="$(dirname "$(find "$work/unpack" -name imgui.h -not -path '*/backends/*' | head -1)")"
    [ -f "$src/imgui.h" ] || fail "imgui.h not found in $tarball"
    rm -rf "$imgui_dir"; mkdir -p "$third"
    cp -r "$src" "$imgui_dir"
    echo "$version" > "$imgui_dir/DEBIAN_VERSION"
    rm -rf "$work"
    echo "bootstrap: Dear ImGui $version is in $imgui_dir"
fi
