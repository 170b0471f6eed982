#!/usr/bin/env bash
# Configures and builds Tarvel in build/ (tests included unless TARVEL_BUILD_TESTS=OFF; TARVEL_JOBS caps the jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEL_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvel-ccache}"
# Paths below the checkout hash the same in every clone, so worktrees share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Without the working folder in the hash, a fresh clone reuses what another clone compiled.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
    -DTARVEL_BUILD_TESTS="${TARVEL_BUILD_TESTS:-ON}" \
    -DTARVEL_BUILD_BENCH="${TARVEL_BUILD_BENCH:-OFF}" >/dev/null
cmake --build "$build" --parallel "${TARVEL_JOBS:-$(nproc)}" "$@"
