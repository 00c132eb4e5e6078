#!/usr/bin/env bash
# The reports beside their floors: each round runs, one after the other, the
# raw SQLite read of 100,000 stored rows and the CSV report of them, then
# libxlsxwriter alone writing the detailed workbook's cells and the detailed
# workbook itself, and gives each report's time as a ratio to its floor in
# that round, in real time and in the processor time of the thread that
# runs it (steadier on a busy machine). After the rounds it prints each
# ratio's median and largest.
#
#   scripts/bench-reports.sh [rounds]     (5 by default)
#
# It runs the benchmark program of build/ (or $Z3080_BUILD_DIR), which
# scripts/test.sh or scripts/build.sh -DZ3080_BUILD_BENCH=ON builds. The
# machine's load (uptime) is printed before and after: on a busy machine
# the ratios move less than the times, since a floor and its report run
# side by side.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${Z3080_BUILD_DIR:-$root/build}"
bench="$build/bench/z3080_bench"
rounds="${1:-5}"
case "$rounds" in
  '' | *[!0-9]* | 0*)
    echo "the number of rounds must be a whole number above 0, not '$rounds'" >&2
    exit 2
    ;;
esac
if [ ! -x "$bench" ]; then
  echo "$bench is missing: build with -DZ3080_BUILD_BENCH=ON first" >&2
  exit 1
fi

# The mean real and processor times (ms) of one benchmark run alone.
time_of() {
  QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="^$1(/|\$)" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$1" 'index($1, name) == 1 && !done { print $3, $4; done = 1 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "load before: $(uptime)"
csv_ratios=()
excel_ratios=()
csv_cpu_ratios=()
excel_cpu_ratios=()
for ((r = 1; r <= rounds; r++)); do
  read -r read_ms read_cpu <<<"$(time_of BM_RawSqliteRead100000)"
  read -r csv_ms csv_cpu <<<"$(time_of BM_CsvReport100000)"
  read -r floor_ms floor_cpu <<<"$(time_of BM_XlsxwriterDetailCells100000)"
  read -r excel_ms excel_cpu <<<"$(time_of BM_ExcelDetail100000)"
  csv_ratios+=("$(ratio "$csv_ms" "$read_ms")")
  excel_ratios+=("$(ratio "$excel_ms" "$floor_ms")")
  csv_cpu_ratios+=("$(ratio "$csv_cpu" "$read_cpu")")
  excel_cpu_ratios+=("$(ratio "$excel_cpu" "$floor_cpu")")
  printf 'round %d: raw read %.1f ms, CSV report %.1f ms (%sx, processor %sx); ' \
    "$r" "$read_ms" "$csv_ms" "${csv_ratios[-1]}" "${csv_cpu_ratios[-1]}"
  printf 'xlsxwriter cells %.1f ms, detailed workbook %.1f ms (%sx, processor %sx)\n' \
    "$floor_ms" "$excel_ms" "${excel_ratios[-1]}" "${excel_cpu_ratios[-1]}"
done
echo "load after: $(uptime)"

# Median and largest of a list of numbers.
summary() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.3f, largest %.3f", m, v[NR] }'
}
echo "CSV report / raw read:            real $(summary "${csv_ratios[@]}"); processor $(summary "${csv_cpu_ratios[@]}")"
echo "detailed workbook / xlsxwriter:   real $(summary "${excel_ratios[@]}"); processor $(summary "${excel_cpu_ratios[@]}")"
