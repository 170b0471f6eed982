#!/usr/bin/env bash
# Builds the fuzz programs with clang and sanitizers in build-fuzz/ and runs them.
#   scripts/fuzz.sh [targets] [seconds]   targets: names like "nbt,ini" (all when omitted or "all")
# TARVEL_FUZZ_TIMEOUT (seconds, default 1) is the time one input may take; on a loaded machine a
# larger one keeps slow-but-finite runs from being reported as hangs (replay them to be sure).
# Each run starts from the seed corpus and the kept regressions; new crashing inputs land in
# build-fuzz/artifacts/<target>/, to be copied into tests/fuzz/regressions/<target>/ once mended.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
target="${1:-all}"
seconds="${2:-600}"

# Clang 16 is the first to capture structured bindings in lambdas, which the code does.
if ! command -v clang++-16 >/dev/null || ! ls /usr/lib/llvm-16/lib/clang/16/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    sudo="$(command -v sudo || true)"
    $sudo apt-get install -y --no-install-recommends clang-16 libclang-rt-16-dev
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvel-ccache}"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
    -DTARVEL_FUZZ=ON -DTARVEL_BUILD_TESTS=ON -DTARVEL_BUILD_BENCH=OFF >/dev/null

if [[ "$target" == all ]]; then
    targets=()
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do
        name="$(basename "$source" .cpp)"
        targets+=("${name#fuzz_}")
    done
else
    IFS=, read -r -a targets <<<"$target"
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

# One core per target, as many at once as there are cores (TARVEL_FUZZ_JOBS to take fewer).
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*=false"
export root build seconds
run_one() {
    local name="$1" corpus="$build/corpus/$1" artifacts="$build/artifacts/$1" regressions=()
    mkdir -p "$corpus" "$artifacts"
    cp -n "$root/tests/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
    [[ -d "$root/tests/fuzz/regressions/$name" ]] && regressions=("$root/tests/fuzz/regressions/$name")
    local result=clean
    "$build/tests/fuzz/fuzz_$name" "$corpus" "${regressions[@]}" \
        -max_total_time="$seconds" -timeout="${TARVEL_FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 -max_len=1048576 \
        -runs=10000000 -artifact_prefix="$artifacts/" -print_final_stats=1 \
        >"$build/fuzz-$name.log" 2>&1 || result=FOUND
    local runs
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$name.log" | grep -o '[0-9]*$' || echo '?')"
    echo "$name: $result, $runs executions (log: build-fuzz/fuzz-$name.log)"
    [[ "$result" == clean ]]
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "${TARVEL_FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'run_one "$@"' _ {}
