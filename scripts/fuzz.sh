#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with Clang (-fsanitize=fuzzer,address,undefined)
# and runs each for the given seconds (default 60), at most FUZZ_JOBS (6) at
# once, starting from its corpus. A crash, a timeout (an input over 10 s) or
# running out of memory (over 2 GB) leaves the input under
# fuzz/crashes/<target>/ with the command that reproduces it. Not part of CI.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
shift || true
JOBS=${FUZZ_JOBS:-6}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null; then
    SUDO=()
    [[ $(id -u) -eq 0 ]] || SUDO=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${SUDO[@]}" apt-get update -qq
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends clang
fi
bash scripts/install-deps.sh

cmake -S . -B "$BUILD_DIR" -G Ninja -DZVR_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target fuzz_targets --parallel 8

if [[ $# -gt 0 ]]; then
    TARGETS=("$@")
else
    TARGETS=()
    for program in "$BUILD_DIR"/fuzz/fuzz_*; do
        TARGETS+=("${program##*/fuzz_}")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
LOGS="$BUILD_DIR/fuzz-logs"
mkdir -p "$LOGS"

# One target: new inputs go to a work corpus in the build tree, the seeds
# in fuzz/corpus/ stay as they are.
run_target() {
    local target=$1
    local program="$PWD/$BUILD_DIR/fuzz/fuzz_$target"
    local work="$BUILD_DIR/fuzz-work/$target"
    local crashes="fuzz/crashes/$target"
    mkdir -p "$work" "$crashes" "fuzz/corpus/$target"
    if "$program" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$work" "fuzz/corpus/$target" >"$LOGS/$target.log" 2>&1; then
        rmdir "$crashes" 2>/dev/null || true
    else
        for input in "$crashes"/*; do
            [[ -f "$input" && "$input" != *.command ]] || continue
            echo "$program $PWD/$input" >"$input.command"
        done
    fi
}

running=0
for target in "${TARGETS[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if [[ $running -ge $JOBS ]]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

printf '%-24s %14s  %s\n' target executions result
failed=0
for target in "${TARGETS[@]}"; do
    log="$LOGS/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [[ -d "fuzz/crashes/$target" ]]; then
        result="FAILED: $(ls "fuzz/crashes/$target" | grep -v '\.command$' | tr '\n' ' ')(log $log)"
        failed=1
    else
        result=clean
    fi
    printf '%-24s %14s  %s\n' "$target" "${runs:-?}" "$result"
done
exit $failed
