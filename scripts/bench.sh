#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
TARVEL_BUILD_BENCH=ON "$root/scripts/build.sh" --target bench
for b in "${TARVEL_BUILD_DIR:-$root/build}"/bench/bench_*; do
    if [ -f "$b" ] && [ -x "$b" ]; then "$b"; fi
done
