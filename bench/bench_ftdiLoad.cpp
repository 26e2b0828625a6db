// SPDX-License-Identifier: GPL-3.0-or-later
// One synthesizer load through the FTDI link: the real backend, libftdi1 and
// libusb, on the emulated FT232R adapter (run under tests/support's
// emulatedFtdi, as scripts/bench.sh does). Beside the time, the USB
// transfers per load, counted in the adapter's log (ZELVAR_FTDI_LOG): a load
// is one transfer of its 110 bytes.
#include "emulatedLoad.h"

namespace {

void BM_FtdiLoad(benchmark::State& state) {
    emulatedLoad::loads(state, QStringLiteral("ftdi"), "ZELVAR_FTDI_LOG", " bulk-out ",
                        "transfers_per_load");
}

} // namespace

// A fixed number of loads: each is logged, so the log stays small.
BENCHMARK(BM_FtdiLoad)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);

BENCHMARK_MAIN();
