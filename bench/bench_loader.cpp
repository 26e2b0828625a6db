// SPDX-License-Identifier: GPL-3.0-or-later
// What the loader costs beyond its port writes: one loadSynthesizer against a
// bare loop of the very same 110 bytes written to the same backend, the
// simulated radio (its report goes nowhere).
#include "ports/simulatedRadio.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "radio/synthesizer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ostream>
#include <streambuf>

namespace {

constexpr int32_t channelKhz = 27205;

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// What the main window does for the loader, minus the drawing.
class QuietHooks : public LoaderHooks {
public:
    void showOnDisplay(const QString& text) override { benchmark::DoNotOptimize(text.size()); }
    void setPollTimerEnabled(bool enabled) override { benchmark::DoNotOptimize(enabled); }
};

void BM_LoadSynthesizer(benchmark::State& state) {
    Discard discard;
    std::ostream nowhere(&discard);
    SimulatedRadio radio({}, nowhere);
    StationState station;
    station.displayText = QString::number(channelKhz);
    QuietHooks hooks;
    RadioLink link(station, radio);
    link.setHooks(&hooks);
    for (auto _ : state) {
        link.loadSynthesizer(channelKhz);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(synthesizer::loadBytes));
}

void BM_BareWrites(benchmark::State& state) {
    Discard discard;
    std::ostream nowhere(&discard);
    SimulatedRadio radio({}, nowhere);
    // Through the interface, as the loader writes: the compiler must not
    // know which backend it is.
    Port* port = &radio;
    benchmark::DoNotOptimize(port);
    const auto bytes = synthesizer::loadSequence(synthesizer::synthesizerKhz(channelKhz, false));
    for (auto _ : state) {
        for (const uint8_t byte : bytes) {
            port->writeData(byte);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

} // namespace

// The fastest repetition: on a shared machine the others only add the
// neighbours' noise to the same work.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_LoadSynthesizer)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_BareWrites)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
