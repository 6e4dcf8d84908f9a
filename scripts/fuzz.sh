#!/bin/bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for a
# bounded time: scripts/fuzz.sh [seconds per target, default 20].
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
source "$here/scripts/compiler_cache.sh"
targets=(fuzz_settings fuzz_bindings fuzz_mods fuzz_release fuzz_zip fuzz_disc fuzz_lists fuzz_redaction fuzz_addresses)
"$here/scripts/build_sdl.sh" native
[ -f "$here/build/fuzz/build.ninja" ] || CC=clang CXX=clang++ cmake -S "$here" -B "$here/build/fuzz" -G Ninja \
    -DZB_FUZZ=ON -DZB_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler_cache[@]}" >/dev/null
ninja -C "$here/build/fuzz" "${targets[@]}" >/dev/null
for target in "${targets[@]}"; do
    # Each run grows its own corpus in build/fuzz from the small seeds kept
    # in tests/fuzz/corpus/<target> (when there are any).
    corpus="$here/build/fuzz/corpus/$target"
    mkdir -p "$corpus"
    seeds="$here/tests/fuzz/corpus/$target"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
    echo "fuzzing $target for ${seconds}s"
    max_len=4096
    [ "$target" = fuzz_disc ] && max_len=65536  # a disc image's file table lies past 9 KB
    "$here/build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=1024 -artifact_prefix="$here/build/fuzz/" "$corpus" \
        > "$here/build/fuzz/$target.log" 2>&1 || { tail -40 "$here/build/fuzz/$target.log"; exit 1; }
    grep -E '^Done|^#[0-9]+ *DONE' "$here/build/fuzz/$target.log" | tail -1
done
