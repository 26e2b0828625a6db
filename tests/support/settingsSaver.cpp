// SPDX-License-Identifier: GPL-3.0-or-later
// Starts as the program does (the settings lock, then what killed saves left
// is removed) and saves the settings over and over, each save with its own
// generation number in every value, until it is killed. Says "ready" once it
// holds the lock and the first save is on disk; ends with status 2 when the
// lock is held elsewhere.
#include "radio/stationState.h"
#include "settings/settingsFile.h"
#include "settings/settingsLock.h"
#include "settings/stationSettings.h"

#include <QString>
#include <cstdio>

int main() {
    const SettingsLock lock(settingsFilePath());
    if (lock.state() != SettingsLock::State::Held) {
        std::fprintf(stderr, "%s\n", qPrintable(lock.problem()));
        return 2;
    }
    removeStaleSaves(settingsFilePath());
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
