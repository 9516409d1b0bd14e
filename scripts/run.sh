#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
program="$BUILD_DIR/bin/ZvrWin"
if [[ ! -x "$program" ]]; then
    echo "The main program ZvrWin is not built yet: only its libraries and tests exist so far." >&2
    exit 1
fi
exec "$program" "$@"
