// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/stationCore.h"
#include "support/recordedRadio.h"
#include "support/recordingView.h"

#include <QTimer>
#include <functional>
#include <memory>

// The station core alone on a recorded radio, with a recording view. The
// poll runs only when a test ticks it.
struct CoreStation : RecordedRadio {
    explicit CoreStation(const std::function<void(StationState&)>& adjust = {},
                         Port* backend = nullptr)
        : RecordedRadio(adjust, backend), core(std::make_unique<StationCore>(state, link)) {
        core->setView(&view);
        // Loads enable the poll timer again: one that never comes round.
        pollTimer()->setInterval(24 * 3600 * 1000);
    }
    ~CoreStation() {
        if (core) {
            core->setView(nullptr);
        }
    }

    QTimer* pollTimer() const { return core->findChild<QTimer*>(QStringLiteral("pollTimer")); }
    // One poll tick, as the timer would run it.
    void tick() { core->onPoll(); }
    // The VFO set up on the start-up frequency by the first tick, nothing logged.
    void started() {
        tick();
        log();
        view.takeCalls();
    }
    // A gesture of the operator's on the slider: one key's press and release.
    void key(int steps) {
        core->tuningRange().stepLines(steps);
        core->tuningRange().endGesture();
    }

    RecordingView view;
    std::unique_ptr<StationCore> core;
};
