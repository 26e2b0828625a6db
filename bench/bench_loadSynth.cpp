// What the loader costs beyond its port writes: one LoadSynth against a
// bare loop of the very same 110 bytes written to the same backend, the
// simulated radio (its report goes nowhere).
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioLink/simulatedRadio.h"
#include "radioLink/stationState.h"
#include "radioLink/synthesizer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ostream>
#include <streambuf>

namespace {

constexpr int32_t Channel = 27205;

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// What the main window does for the loader, minus the drawing.
class QuietHooks : public LoaderHooks {
public:
    void showDisplay(const QString& text) override { benchmark::DoNotOptimize(text.size()); }
    void setPollTimerEnabled(bool enabled) override { benchmark::DoNotOptimize(enabled); }
};

std::vector<uint8_t> LoadBytes() {
    StationState station;
    RecorderPort recorder;
    RadioLink link(station, recorder);
    link.LoadSynth(Channel);
    return recorder.writes();
}

void BM_LoadSynth(benchmark::State& state) {
    Discard discard;
    std::ostream nowhere(&discard);
    SimulatedRadio radio({}, nowhere);
    StationState station;
    station.CurName = QString::number(Channel);
    QuietHooks hooks;
    RadioLink link(station, radio);
    link.setHooks(&hooks);
    for (auto _ : state) {
        link.LoadSynth(Channel);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Synthesizer::LoadBytes));
}

void BM_BareWrites(benchmark::State& state) {
    Discard discard;
    std::ostream nowhere(&discard);
    SimulatedRadio radio({}, nowhere);
    // Through the interface, as the loader writes: the compiler must not
    // know which backend it is.
    PortBackend* port = &radio;
    benchmark::DoNotOptimize(port);
    const std::vector<uint8_t> bytes = LoadBytes();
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
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_LoadSynth)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareWrites)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
