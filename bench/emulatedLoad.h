// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One synthesizer load after another through a link on an emulated device of
// the tests (the benchmark run under the device's host, as scripts/bench.sh
// does), and beside the time the device's requests of one kind per load,
// counted in the host's log: what tells whether the link sends a load as it
// says.
#include "ports/portSelection.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "radio/synthesizer.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace emulatedLoad {

// The lines of the host's log (its path in the environment variable
// logVariable) that hold request; -1 when it cannot be read.
inline qsizetype requestsLogged(const char* logVariable, const QByteArray& request) {
    QFile log(qEnvironmentVariable(logVariable));
    if (!log.open(QIODevice::ReadOnly)) {
        return -1;
    }
    qsizetype requests = 0;
    for (const QByteArray& line : log.readAll().split('\n')) {
        requests += line.contains(request) ? 1 : 0;
    }
    return requests;
}

// Loads through the port --port=port names; counter: the requests per load.
inline void loads(benchmark::State& state, const QString& port, const char* logVariable,
                  const QByteArray& request, const char* counter) {
    constexpr int32_t channelKhz = 27205;
    PortOptions options;
    options.port = port;
    std::unique_ptr<Port> opened;
    try {
        opened = openPort(options);
    } catch (const PortOpenError& error) {
        state.SkipWithError(error.what());
        return;
    }
    StationState station;
    station.displayText = QString::number(channelKhz);
    RadioLink link(station, *opened);
    const qsizetype before = requestsLogged(logVariable, request);
    for (auto _ : state) {
        link.loadSynthesizer(channelKhz);
    }
    const qsizetype after = requestsLogged(logVariable, request);
    if (link.portHasFailed() || before < 0) {
        state.SkipWithError(
            (std::string("the device failed, or its log (") + logVariable + ") cannot be read")
                .c_str());
        return;
    }
    state.counters[counter] =
        static_cast<double>(after - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(synthesizer::loadBytes));
}

} // namespace emulatedLoad
