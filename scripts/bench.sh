#!/usr/bin/env bash
# Builds and runs the benchmarks; prints one LoadSynth against a bare loop of
# the same 110 port writes and their ratio, and fails when the loader costs
# more than 1.5 times the bare loop.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELVAR_BENCH_BUILD:-$root/build-bench}
limit=1.5

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZELVAR_BUILD_BENCH=ON -DZELVAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_loadSynth >/dev/null

output=$("$build/bench/bench_loadSynth" --benchmark_repetitions=7 \
  --benchmark_report_aggregates_only=true 2>&1)
echo "$output"

# The medians' CPU times, in ns.
median() { echo "$output" | awk -v name="$1_median" '$1 == name { print $4 }'; }
load=$(median BM_LoadSynth)
bare=$(median BM_BareWrites)
if [[ -z "$load" || -z "$bare" ]]; then
  echo "bench.sh: no medians in the benchmark's output" >&2
  exit 1
fi

awk -v load="$load" -v bare="$bare" -v limit="$limit" 'BEGIN {
  ratio = load / bare
  printf "LoadSynth:        %8.1f ns\n", load
  printf "bare 110 writes:  %8.1f ns\n", bare
  printf "ratio:            %8.2f (limit %.1f)\n", ratio, limit
  exit ratio > limit ? 1 : 0
}'
