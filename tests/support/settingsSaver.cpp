// Saves the settings over and over, each save with its own generation number
// in every value, until it is killed. Says "ready" once the first save is on
// disk.
#include "radio/stationState.h"
#include "settings/stationSettings.h"

#include <QString>
#include <cstdio>

int main() {
    StationState state;
    for (int32_t generation = 1;; ++generation) {
        state.bandHighKhz = generation;
        state.bandLowKhz = generation;
        for (int k = 1; k <= channelCount; ++k) {
            state.channels[k].name = QStringLiteral("g%1").arg(generation);
            state.channels[k].receiveKhz = generation;
            state.channels[k].transmitKhz = generation;
        }
        saveSettings(state, generation);
        if (generation == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
