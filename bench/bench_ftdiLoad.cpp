// SPDX-License-Identifier: GPL-3.0-or-later
// One synthesizer load through the FTDI link: the real backend, libftdi1 and
// libusb, on the emulated FT232R adapter (run under tests/support's
// emulatedFtdi, as scripts/bench.sh does). Beside the time, the USB
// transfers per load, counted in the adapter's log (ZELVAR_FTDI_LOG): a load
// is one transfer of its 110 bytes.
#include "ports/ftdiPort.h"
#include "ports/portOpenError.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "radio/synthesizer.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t channelKhz = 27205;

// The bulk transfers the adapter has taken so far.
qsizetype transfersLogged() {
    QFile log(qEnvironmentVariable("ZELVAR_FTDI_LOG"));
    if (!log.open(QIODevice::ReadOnly)) {
        return -1;
    }
    qsizetype transfers = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        transfers += line.contains(" bulk-out ") ? 1 : 0;
    }
    return transfers;
}

void BM_FtdiLoad(benchmark::State& state) {
    std::unique_ptr<Port> port;
    try {
        port = openFtdiPort(QStringLiteral("ftdi"));
    } catch (const PortOpenError& error) {
        state.SkipWithError(error.what());
        return;
    }
    StationState station;
    station.displayText = QString::number(channelKhz);
    RadioLink link(station, *port);
    const qsizetype before = transfersLogged();
    for (auto _ : state) {
        link.loadSynthesizer(channelKhz);
    }
    const qsizetype after = transfersLogged();
    if (link.portHasFailed() || before < 0) {
        state.SkipWithError("the adapter failed, or its log (ZELVAR_FTDI_LOG) cannot be read");
        return;
    }
    state.counters["transfers_per_load"] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(synthesizer::loadBytes));
}

} // namespace

// A fixed number of loads: each is logged, so the log stays small.
BENCHMARK(BM_FtdiLoad)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5);

BENCHMARK_MAIN();
