// Saves the settings over and over, each save with its own generation number
// in every value, until it is killed. Says "ready" once the first save is on
// disk.
#include "radioLink/stationState.h"

#include <QString>
#include <cstdio>

int main() {
    StationState state;
    for (int32_t generation = 1;; ++generation) {
        state.FreqMax = generation;
        state.FreqMin = generation;
        for (int k = 1; k <= ChannelCount; ++k) {
            state.MemoName[k] = QStringLiteral("g%1").arg(generation);
            state.RxFreq[k] = generation;
            state.TxFreq[k] = generation;
        }
        state.SaveSettings(generation);
        if (generation == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
