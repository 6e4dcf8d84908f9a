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

# The Debian mirror this machine's apt already uses, so no host is written here.
debian_mirror() {
    local m
    m="$(grep -h -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
    [ -n "$m" ] || m="$(grep -h -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | grep -v security | head -1 || true)"
    [ -n "$m" ] || fail "cannot find a Debian mirror in the apt sources"
    echo "${m%/}"
}

# fetch_orig_tarball PACKAGE SUITE WORK: downloads the upstream .orig tarball
# of a Debian source package into WORK. `apt-get source` needs the Debian
# revision's own files as well, and on this mirror those answer 404 once the
# revision moves on ahead of the index; the .orig tarball stays, so it is then
# fetched alone, by the name and SHA-256 the index gives.
fetch_orig_tarball() {
    local package="$1" suite="$2" work="$3" mirror
    mirror="$(debian_mirror)"
    rm -rf "$work"; mkdir -p "$work/lists/partial" "$work/archives/partial"
    echo "deb-src [trusted=yes] $mirror $suite main" > "$work/sources.list"
    local opts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o Dir::Etc::sourceparts=/dev/null
                -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
                -o APT::Sandbox::User=root -o Acquire::Check-Valid-Until=false)
    apt-get "${opts[@]}" update -q >/dev/null || fail "apt-get update for the $suite sources failed"
    if (cd "$work" && apt-get "${opts[@]}" source --download-only "$package" >"$work/source.log" 2>&1); then
        return 0
    fi
    echo "bootstrap: apt-get source $package failed ($(grep -m1 -E '^(E:|Err)' "$work/source.log" || echo 'no reason given')); fetching the .orig tarball alone"
    local stanza directory line hash name
    stanza="$(apt-cache "${opts[@]}" showsrc "$package" 2>/dev/null | awk 'BEGIN{RS=""} NR==1')"
    directory="$(printf '%s\n' "$stanza" | awk '/^Directory:/ {print $2; exit}')"
    line="$(printf '%s\n' "$stanza" | awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && $3 ~ /\.orig\.tar\./ {print $1, $3; exit}')"
    hash="${line%% *}"; name="${line#* }"
    [ -n "$directory" ] && [ -n "$hash" ] && [ -n "$name" ] \
        || fail "the $suite index has no .orig tarball for $package"
    /usr/lib/apt/apt-helper download-file "$mirror/$directory/$name" "$work/$name" "SHA256:$hash" >/dev/null 2>&1 \
        || fail "could not download $mirror/$directory/$name (neither apt-get source nor the .orig tarball alone worked)"
}

# unpack_source TARBALL DEST MARKER: unpacks into DEST the folder of the
# tarball that holds MARKER (a relative path).
unpack_source() {
    local tarball="$1" dest="$2" marker="$3" work src
    work="$(dirname "$tarball")/unpack"
    mkdir -p "$work"
    tar -xf "$tarball" -C "$work" || fail "cannot unpack $tarball"
    src="$(find "$work" -path "*/$marker" -not -path '*/backends/*' | head -1)"
    [ -n "$src" ] || fail "$marker not found in $tarball"
    src="${src%/$marker}"
    rm -rf "$dest"; mkdir -p "$(dirname "$dest")"
    cp -r "$src" "$dest"
}

# Dear ImGui 1.92.x from Debian unstable's source package. Debian stable has
# only 1.86, which lacks the 1.92 font API the launcher uses.
imgui_dir="$third/imgui"
if [ ! -f "$imgui_dir/imgui.h" ] || [ ! -f "$imgui_dir/backends/imgui_impl_dx11.cpp" ]; then
    echo "bootstrap: fetching Dear ImGui from Debian unstable's sources"
    work="$third/.imgui-fetch"
    fetch_orig_tarball imgui unstable "$work"
    tarball="$(ls "$work"/imgui_*.orig.tar.* 2>/dev/null | head -1 || true)"
    [ -n "$tarball" ] || fail "no imgui .orig tarball was downloaded"
    version="$(basename "$tarball" | sed -E 's/^imgui_([0-9.]+[a-z]*).*/\1/')"
    case "$version" in
        1.92*) ;;
        *) fail "Debian unstable offers imgui $version; the launcher needs 1.92.x" ;;
    esac
    unpack_source "$tarball" "$imgui_dir" imgui.h
    echo "$version" > "$imgui_dir/DEBIAN_VERSION"
    rm -rf "$work"
    echo "bootstrap: Dear ImGui $version is in $imgui_dir"
fi

# SDL3 3.2.x from Debian 13's source package (the controllers; Debian 12 has
# no SDL3). scripts/build_sdl.sh builds it for both trees.
sdl_dir="$third/sdl3"
if [ ! -f "$sdl_dir/include/SDL3/SDL.h" ] || [ ! -f "$sdl_dir/CMakeLists.txt" ]; then
    echo "bootstrap: fetching SDL3 from Debian 13's sources"
    work="$third/.sdl3-fetch"
    fetch_orig_tarball libsdl3 trixie "$work"
    tarball="$(ls "$work"/libsdl3_*.orig.tar.* 2>/dev/null | head -1 || true)"
    [ -n "$tarball" ] || fail "no libsdl3 .orig tarball was downloaded"
    version="$(basename "$tarball" | sed -E 's/^libsdl3_([0-9.]+).*/\1/')"
    case "$version" in
        3.2.*) ;;
        *) fail "Debian 13 offers libsdl3 $version; the launcher is built against 3.2.x" ;;
    esac
    unpack_source "$tarball" "$sdl_dir" include/SDL3/SDL.h
    echo "$version" > "$sdl_dir/DEBIAN_VERSION"
    rm -rf "$work"
    echo "bootstrap: SDL3 $version is in $sdl_dir"
fi
