// SPDX-License-Identifier: GPL-3.0-or-later
// One synthesizer load through the GPIO link: the real backend and libgpiod
// on the emulated GPIO chip (run under tests/support's emulatedGpio, as
// scripts/bench.sh does); each write is one set-values request, which goes
// to the chip's host and back. Beside the time, the line-value requests per
// load, counted in the chip's log (ZELVAR_GPIO_LOG): 110, one per write.
#include "emulatedLoad.h"

namespace {

void BM_GpioLoad(benchmark::State& state) {
    emulatedLoad::loads(state, QStringLiteral("gpio:gpiochip0:17,27,22,23,24"), "ZELVAR_GPIO_LOG",
                        "GPIOHANDLE_", "requests_per_load");
}

} // namespace

// A fixed number of loads: each request is logged, so the log stays small.
BENCHMARK(BM_GpioLoad)->Unit(benchmark::kMicrosecond)->Iterations(100)->Repetitions(5);

BENCHMARK_MAIN();
