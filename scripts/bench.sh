#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests). Every benchmark runs, even after one
# fails; the failed ones are named at the end and the script then exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
TARVEL_BUILD_BENCH=ON "$root/scripts/build.sh" --target bench
failed=()
for b in "${TARVEL_BUILD_DIR:-$root/build}"/bench/bench_*; do
    if [ -f "$b" ] && [ -x "$b" ]; then
        "$b" || failed+=("$(basename "$b")")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Benchmarks that failed: ${failed[*]}" >&2
    exit 1
fi
