#!/usr/bin/env bash
# Sets up, builds and starts Tarvel. Arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
TARVEL_BUILD_TESTS=OFF "$root/scripts/build.sh"
exec "${TARVEL_BUILD_DIR:-$root/build}/app/dorozozirivodu" "$@"
