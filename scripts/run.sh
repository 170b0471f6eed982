#!/usr/bin/env bash
# Sets up, builds and starts Tarvel. Arguments are passed to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target dorozozirivodu
exec "${TARVEL_BUILD_DIR:-$root/build}/app/dorozozirivodu" "$@"
