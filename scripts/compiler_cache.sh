# Sourced by the build scripts: ccache, when the machine has it, in front of
# every compiler of the trees (its cache lives outside the clone, so a clean
# clone compiles only what changed). Paths inside the clone are hashed as
# relative ones, so two clones in different folders share the cache.
#   cmake ... "${compiler_cache[@]}"
compiler_cache=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    # The trees built with -g (native, fuzz) would otherwise be keyed by the
    # folder too; their debug info may name another clone's folder then.
    export CCACHE_NOHASHDIR=1
    compiler_cache=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
