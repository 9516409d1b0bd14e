#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
# ccache finds the objects of another checkout of the same sources.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
BUILD_DIR=$BUILD_DIR bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300

# CTest runs each test in a process of its own; each test program also runs
# whole, so that what one test leaves behind (a timer, a window, a global)
# meets the tests after it. A large program runs as a few gtest shards, each a
# long run of its own; the programs and shards run side by side.
# The end-to-end flows take seconds each: their program runs in small shards,
# listed first so that they start first.
TESTS_PER_SHARD=60
LONG_TESTS_PER_SHARD=3
list_whole_runs() {
    local long="$1/e2e_tests" program count per_shard shards index
    for program in "$long" "$1"/*_tests; do
        [[ -f $program && -x $program ]] || continue
        per_shard=$TESTS_PER_SHARD
        if [[ $program == "$long" ]]; then
            # listed once, first
            [[ ${long_listed:-} ]] && continue
            per_shard=$LONG_TESTS_PER_SHARD
            local long_listed=1
        fi
        count=$("$program" --gtest_list_tests | grep -c '^  ' || true)
        shards=$(((count + per_shard - 1) / per_shard))
        ((shards >= 1)) || shards=1
        for ((index = 0; index < shards; ++index)); do
            echo "$program $index $shards"
        done
    done
}
run_one_whole() {
    local program=$1 index=$2 shards=$3 log
    log=$(mktemp)
    if ! (cd "$(dirname "$program")" && GTEST_SHARD_INDEX=$index GTEST_TOTAL_SHARDS=$shards \
        timeout 1800 "$program" --gtest_brief=1) >"$log" 2>&1; then
        cat "$log" >&2
        echo "$(basename "$program") (shard $((index + 1)) of $shards) failed when run whole" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
export -f run_one_whole
run_programs_whole() {
    local tests_dir
    tests_dir=$(cd "$1/tests" && pwd)
    list_whole_runs "$tests_dir" |
        xargs -P "$(nproc)" -L 1 bash -c 'run_one_whole "$@"' _ ||
        { echo "a test program failed when run whole in $1" >&2; exit 1; }
}
run_programs_whole "$BUILD_DIR"

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer:
# the first report of either ends its test, leaks count. The tree leaves out
# the benchmarks and builds at -O1; ccache keeps its objects between runs.
SANITIZE_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
    cmake -S . -B "$SANITIZE_DIR" -G Ninja -DZVR_SANITIZE=ON -DZVR_BENCHMARKS=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG"
    cmake --build "$SANITIZE_DIR" --parallel "$(nproc)"
    ctest --test-dir "$SANITIZE_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300
    run_programs_whole "$SANITIZE_DIR"
)
