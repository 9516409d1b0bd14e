#!/usr/bin/env bash
# Builds and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
shopt -s nullglob
# Only the benchmark programs: the folder also holds CMake's own files.
for b in "$BUILD_DIR"/bench/*; do
    if [[ -f "$b" && -x "$b" ]]; then
        "$b" "$@"
    fi
done
