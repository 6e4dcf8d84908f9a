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

# Debian packages: the cross compiler, Wine, Xvfb, test tools (minisign signs
# the test releases), fonts, and ccache (the builds use it; its cache outlives
# the clone).
packages=(cmake ninja-build make g++ clang libclang-rt-14-dev
          mingw-w64 g++-mingw-w64-x86-64-posix zlib1g-dev libz-mingw-w64-dev
          wine wine64 xvfb xdotool x11-utils imagemagick
          googletest fonts-dejavu-core xz-utils python3 ca-certificates openssl curl
          libarchive-tools zip unzip fonts-droid-fallback ccache minisign)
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

# fetch_source NAME PACKAGE SUITE DEST MARKER VERSIONS: a source package's
# upstream tree into DEST unless MARKER is there already; VERSIONS is the
# shell pattern its version must match.
fetch_source() {
    local name="$1" package="$2" suite="$3" dest="$4" marker="$5" versions="$6"
    [ -f "$dest/$marker" ] && return 0
    echo "bootstrap: fetching $name from Debian's $suite sources"
    local work="$third/.$package-fetch" tarball version
    fetch_orig_tarball "$package" "$suite" "$work"
    tarball="$(ls "$work/${package}_"*.orig.tar.* 2>/dev/null | head -1 || true)"
    [ -n "$tarball" ] || fail "no $package .orig tarball was downloaded"
    version="$(basename "$tarball" | sed -E "s/^${package}_([0-9.]+[a-z]*).*/\\1/")"
    # shellcheck disable=SC2254
    case "$version" in
        $versions) ;;
        *) fail "Debian's $suite offers $package $version; the launcher needs $versions" ;;
    esac
    unpack_source "$tarball" "$dest" "$marker"
    echo "$version" > "$dest/DEBIAN_VERSION"
    rm -rf "$work"
    echo "bootstrap: $name $version is in $dest"
}

# Dear ImGui 1.92.x from Debian unstable's source package. Debian stable has
# only 1.86, which lacks the 1.92 font API the launcher uses.
[ -f "$third/imgui/imgui.h" ] && [ ! -f "$third/imgui/backends/imgui_impl_dx11.cpp" ] && rm -rf "$third/imgui"
fetch_source "Dear ImGui" imgui unstable "$third/imgui" imgui.h "1.92*"

# SDL3 3.2.x from Debian 13's source package (the controllers; Debian 12 has
# no SDL3). scripts/build_sdl.sh builds it for both trees.
fetch_source SDL3 libsdl3 trixie "$third/sdl3" include/SDL3/SDL.h "3.2.*"

# libsodium from Debian 12's source package: the release signatures' Ed25519
# and BLAKE2b. scripts/build_sodium.sh builds its minimal part for both trees.
fetch_source libsodium libsodium bookworm "$third/libsodium" src/libsodium/include/sodium.h "1.0.*"
