#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
exec "${BUILD_DIR:-build}/bin/ZvrWin" "$@"
