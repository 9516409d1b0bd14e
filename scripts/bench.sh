#!/usr/bin/env bash
# Builds the benchmarks and prints, for each path a user waits on, the median
# time of repeated runs, the instructions of one run of its timed work
# (callgrind: the figure load does not move) and the goal beside them.
#   scripts/bench.sh                 the table
#   scripts/bench.sh --all [ARGS]    every benchmark program, run with ARGS
# BENCH_REPETITIONS (5) sets the runs a median is taken of; BENCH_COUNT=0
# leaves the instruction counts out.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

if [[ "${1:-}" == "--all" ]]; then
    shift
    shopt -s nullglob
    # Only the benchmark programs: the folder also holds CMake's own files.
    for b in "$BUILD_DIR"/bench/*; do
        if [[ -f "$b" && -x "$b" ]]; then
            "$b" "$@"
        fi
    done
    exit 0
fi

REPETITIONS=${BENCH_REPETITIONS:-5}
COUNT=${BENCH_COUNT:-1}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# path | program | benchmark | clock (real or cpu) | goal
ROWS=(
    "one page change basic → income|main_window_bench|BM_OnePageChangeLargeHousehold|real|< 8 ms quiet, < 16 ms at load 20"
    "receipt PDF|trial_sheet_bench|BM_ReceiptPDFLargeHousehold|real|< 0.4 s quiet; peak RSS < 150 MiB"
    "trial-sheet PDF, 8 pages|trial_sheet_bench|BM_TrialSheetPDFLargeHousehold|real|< 0.4 s"
    "trial-sheet preparation|trial_sheet_bench|BM_PrepareTrialSheetLargeHousehold|real|< 287 M Ir"
    "RecalculateFully|calc_bench|BM_RecalculateLargeHousehold|real|< 0.1 ms; ≤ 0.5 M Ir"
    "data-module start, repeated|data_module_bench|BM_CreateDataModule|real|< 0.5 ms; ≤ 1.2 M Ir"
    "data-module start, first|data_module_bench|BM_CreateDataModuleFirstTime|real|< 0.5 ms; ≤ 1.2 M Ir"
    "save of the data file, 200 items, CPU|return_file_bench|BM_SaveLargeHouseholdDataFile|cpu|< 4.05 ms (half of 8.1)"
    "open of the data file, 200 items, CPU|return_file_bench|BM_OpenLargeHouseholdDataFile|cpu|< 2.5 ms (half of 5.0)"
    "start, launch → start-up dialog, first|start_up_bench|BM_StartUpOfTheBuiltProgram/later:0|real|< 0.3 s at load 10"
)

# The median of a benchmark's runs, with its unit, and the peak memory
# where the benchmark reports it.
median() { # json clock
    python3 - "$1" "$2" <<'EOF'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
clock = sys.argv[2] + "_time"
chosen = [r for r in runs if r.get("aggregate_name") == "median"] or runs
if not chosen or chosen[0].get("error_occurred"):
    print("failed"); sys.exit()
r = chosen[0]
text = "%.3g %s" % (r[clock], r["time_unit"])
if "peak RSS MiB" in r:
    text += ", RSS %.0f MiB" % r["peak RSS MiB"]
print(text)
EOF
}

# The instructions callgrind collected in the counted work of every process
# the run made.
instructions() { # program benchmark
    local out="$WORK/cg"
    rm -rf "$out" && mkdir -p "$out"
    if ! valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/callgrind.%p" \
        "$BUILD_DIR/bench/$1" --benchmark_filter="^$2(/|\$)" --benchmark_repetitions=1 \
        >"$out/log" 2>&1; then
        echo "failed"
        return
    fi
    awk '/^(totals|summary):/ { count[FILENAME] = $2 }
         END { for (f in count) total += count[f]
               if (total >= 1e9) printf "%.2f G\n", total / 1e9
               else if (total >= 1e6) printf "%.1f M\n", total / 1e6
               else printf "%.0f K\n", total / 1e3 }' "$out"/callgrind.*
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs; median of $REPETITIONS runs"
printf '%-40s %-24s %-10s %s\n' "path" "median time" "Ir, one" "goal"
for row in "${ROWS[@]}"; do
    IFS='|' read -r path program name clock goal <<<"$row"
    json="$WORK/$program.json"
    if ! "$BUILD_DIR/bench/$program" --benchmark_filter="^$name(/|\$)" --benchmark_repetitions="$REPETITIONS" \
        --benchmark_report_aggregates_only=true --benchmark_format=json >"$json" 2>"$WORK/err"; then
        time="failed"
    else
        time=$(median "$json" "$clock")
    fi
    count="-"
    # The start-up is another program's: its instructions are not counted here.
    if [[ "$COUNT" != 0 && "$program" != start_up_bench ]]; then
        count=$(instructions "$program" "$name")
    fi
    printf '%-40s %-24s %-10s %s\n' "$path" "$time" "$count" "$goal"
done
