#!/usr/bin/env bash
# Builds the tests with the thread sanitizer in build-tsan/ and runs those that exercise threads:
# tasks, the network layer, the folder models and the launch.
#   scripts/tsan.sh [ctest regex]   (TARVEL_TSAN_JOBS: build jobs, all cores by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
pattern="${1:-tst_(Task|ConcurrentTask|MultipleOptionsTask|SequentialTask|NetJob|NetRequest|Download|HttpMetaCache|PasteUpload|ModFolderModel|ResourceFolderModel|PackFolderModels|AssetUpdateTask|LaunchTask|LaunchController|LoggedProcess|LaunchSteps|PixmapCache)}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tarvel-ccache}"
export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
# Only the programs of the tests that run: a whole sanitized build takes far longer.
mapfile -t targets < <(ninja -C "$build" -t targets all | grep -oE "^tst_[A-Za-z0-9_]+:" | tr -d : | grep -E "^($pattern)$" | sort -u)
cmake --build "$build" --parallel "${TARVEL_TSAN_JOBS:-$(nproc)}" --target "${targets[@]}"

# Reports name the racing frames; second_deadlock_stack helps with the lock-order ones.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:history_size=4:log_path=$build/tsan"
rm -f "$build"/tsan.*
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -R "$pattern" --output-on-failure -j"$(nproc)" || true
reports=("$build"/tsan.*)
if [[ -e "${reports[0]}" ]]; then
    echo "thread sanitizer reports: ${#reports[@]} files in $build (tsan.<pid>)"
    grep -h "^SUMMARY" "$build"/tsan.* | sort | uniq -c | sort -rn
    exit 1
fi
echo "no thread sanitizer reports"
