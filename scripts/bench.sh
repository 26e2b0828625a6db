#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing (Debian packages, as the quick start does), builds
# and runs the benchmarks; prints one synthesizer load against a bare loop of
# the same 110 port writes and their ratio, and fails when the loader costs
# more than 1.5 times the bare loop.
#
# Then the main window (on a private Xvfb): start-up to the first frame
# against a comparable Qt Widgets window (bench/comparableWindow.cpp: the same
# kinds of controls, the same fonts, text drawn) and against a plain one
# (bench/plainWindow.cpp: a bold Tahoma 32 px label, a slider and a push
# button), the medians of 30 starts of each, the three taken in turns in one
# run (limit 1.15 times the comparable window; the plain window's ratio shown
# beside it); idle resident memory against a
# minimal Qt Widgets program showing one empty window (limit 1.3 times; the
# comparable window's is shown beside it); the CPU used while idle for
# ZELVAR_IDLE_SECONDS (60; limit 0.5 % of one core), and the operator's slider
# key step and push-to-talk key to the last port byte (limit 1 ms each). Then
# rigctl set-and-get pairs over one connection against Hamlib's rigctld -m 1
# (limit 1.0 times). Last, one load on the emulated FTDI adapter and on the
# emulated GPIO chip through their real libraries, with the USB transfers (1)
# and line-value requests (110) it took. Fails when any figure is over its
# limit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELVAR_BENCH_BUILD:-$root/build-bench}
limit=1.5

bash "$root/scripts/install-packages.sh" bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZELVAR_BUILD_BENCH=ON -DZELVAR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_loader bench_mainWindow bench_startup bench_rigctl \
  >/dev/null

# Repetitions of the two interleaved at random, so that a slow spell of the
# machine falls on both; each compared by its fastest repetition.
output=$("$build/bench/bench_loader" --benchmark_repetitions=15 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2>&1)
echo "$output"

# The fastest repetitions' CPU times, in ns.
fastest() { echo "$output" | awk -v name="$1_min" '$1 == name { print $4 }'; }
load=$(fastest BM_LoadSynthesizer)
bare=$(fastest BM_BareWrites)
if [[ -z "$load" || -z "$bare" ]]; then
  echo "bench.sh: no fastest repetitions in the benchmark's output" >&2
  exit 1
fi

status=0
awk -v load="$load" -v bare="$bare" -v limit="$limit" 'BEGIN {
  ratio = load / bare
  printf "one load:         %8.1f ns\n", load
  printf "bare 110 writes:  %8.1f ns\n", bare
  printf "ratio:            %8.2f (limit %.1f)\n", ratio, limit
  exit ratio > limit ? 1 : 0
}' || status=1

# The main window's latencies, offscreen, on the simulated radio.
"$build/bench/bench_mainWindow" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json \
  --benchmark_out="$build/mainWindow.json" >/dev/null 2>&1

# Start-up, memory and idle CPU on a private X server that stays up between
# the runs (-noreset).
exec 3< <(Xvfb -noreset -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -u 3 display
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
config=$(mktemp -d)
DISPLAY=":$display" XDG_CONFIG_HOME="$config" "$build/bench/bench_startup" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$build/startup.json" >/dev/null 2>&1
rm -rf "$config"

python3 - "$build/mainWindow.json" "$build/startup.json" <<'PY' || status=1
import json, sys

def runs(path):
    with open(path) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}

window = runs(sys.argv[1])
start = runs(sys.argv[2])
over = False

def check(label, value, unit, limit, shown=None):
    global over
    ok = value <= limit
    over = over or not ok
    print(f"{label:<34}{shown or f'{value:10.3f} {unit}'}   (limit {limit:g}){'' if ok else '   OVER'}")

def median_us(name):
    return window[f"{name}/manual_time_median"]["real_time"]

def ms(name, statistic="median"):
    key = f"BM_StartupToFirstFrame/{name}/iterations:1/repeats:30/manual_time_{statistic}"
    return start[key]["real_time"]

def rss(name):
    return start[f"BM_IdleResidentMemory/{name}/iterations:1/manual_time"]["rss_kB"]

print()
print(f"start-up to first frame (median of 30): zelvar {ms('zelvar'):.1f} ms, "
      f"comparable Qt window {ms('comparable'):.1f} ms, plain Qt window {ms('plain'):.1f} ms "
      f"(standard deviations {ms('zelvar', 'cv') * 100:.0f} %, "
      f"{ms('comparable', 'cv') * 100:.0f} % and {ms('plain', 'cv') * 100:.0f} % of the means)")
check("  ratio", ms("zelvar") / ms("comparable"), "", 1.15,
      f"{ms('zelvar') / ms('comparable'):10.2f}")
print(f"{'  ratio to the plain window':<34}{ms('zelvar') / ms('plain'):10.2f}")
print(f"resident memory when idle: zelvar {rss('zelvar'):.0f} kB, "
      f"minimal Qt window {rss('minimal'):.0f} kB "
      f"(comparable Qt window {rss('comparable'):.0f} kB)")
check("  ratio", rss("zelvar") / rss("minimal"), "", 1.3,
      f"{rss('zelvar') / rss('minimal'):10.2f}")
cpu = start["BM_IdleCpu/zelvar/iterations:1/manual_time"]["cpu_percent"]
check("CPU while idle", cpu, "%", 0.5)
check("slider key step to last byte", median_us("BM_SliderKeyToLoad") / 1000, "ms", 1)
check("push-to-talk key to transmit key", median_us("BM_TalkKeyToTransmitKey") / 1000, "ms", 1)
sys.exit(1 if over else 0)
PY

# Remote control: F-and-f pairs over one loopback connection, the program on
# the simulated radio against rigctld on Hamlib's dummy radio, in one run.
"$build/bench/bench_rigctl" --benchmark_format=json \
  --benchmark_out="$build/rigctl.json" >/dev/null 2>&1
python3 - "$build/rigctl.json" <<'PY' || status=1
import json, sys

with open(sys.argv[1]) as f:
    runs = {b["name"].split("/")[1]: b for b in json.load(f)["benchmarks"]}
ours = runs["zelvar"]["real_time"] / 1000
theirs = runs["rigctld"]["real_time"] / 1000
ratio = ours / theirs
print()
print(f"rigctl F+f pair: zelvar {ours:.1f} us, rigctld -m 1 {theirs:.1f} us")
print(f"  ratio{ratio:38.3f}   (limit 1){'' if ratio <= 1 else '   OVER'}")
sys.exit(0 if ratio <= 1 else 1)
PY
# One load on an emulated device, through the real backend and its library
# under tests/support's host of the device, and how many of the device's
# requests it took, which must be what the link promises: one USB transfer
# on the FTDI adapter, one line-value request per write (110) on the GPIO
# chip. Most of the time is the emulation's round trips to the device's
# host, not the link's. umockdev's sockets live under TMPDIR, whose path
# must be short.
emulatedLoad() { # LABEL BENCHMARK HOST LOG_VARIABLE COUNTER WORDS EXPECTED
  local label=$1 target=$2 host=$3 logVariable=$4 counter=$5 words=$6 expected=$7
  local log="$build/$target.log"
  cmake --build "$build" --target "$target" "$host" >/dev/null
  env TMPDIR=/tmp "$logVariable=$log" "$build/tests/$host" --log "$log" --time-limit 600 -- \
    "$build/bench/$target" --benchmark_format=json --benchmark_out="$build/$target.json" \
    >/dev/null 2>&1 || return 1
  python3 - "$build/$target.json" "$label" "$counter" "$words" "$expected" <<'PY'
import json, sys

path, label, counter, words, expected = sys.argv[1:6]
expected = float(expected)
try:
    with open(path) as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
except (OSError, ValueError):
    runs = []
good = [r for r in runs if not r.get("error_occurred")]
if not good or len(good) != len(runs):
    print(f"load on the {label}: no run" + "".join(f" ({r.get('error_message')})" for r in runs[:1]))
    sys.exit(1)
counts = sorted({r[counter] for r in good})
right = counts == [expected]
print()
print(f"one load on the emulated {label}: {min(r['real_time'] for r in good):.0f} us "
      f"(fastest of {len(good)}), {', '.join(f'{n:g}' for n in counts)} {words} per load"
      f"   (must be {expected:g}){'' if right else '   WRONG'}")
sys.exit(0 if right else 1)
PY
}
emulatedLoad "FTDI adapter" bench_ftdiLoad emulatedFtdi ZELVAR_FTDI_LOG transfers_per_load \
  "USB transfers" 1 || status=1
emulatedLoad "GPIO chip" bench_gpioLoad emulatedGpio ZELVAR_GPIO_LOG requests_per_load \
  "line-value requests" 110 || status=1
exit "$status"
