// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "station/stationCore.h"
#include "support/portLog.h"
#include "support/recorderPort.h"
#include "support/recordingView.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

// The station core alone on a recorder port, with a recording view, its own
// settings folder and the eight channels "CH1" .. "CH8" on 27010 .. 27080 kHz
// (receive) and 27110 .. 27180 kHz (transmit). The poll runs only when a
// test ticks it.
struct CoreStation {
    explicit CoreStation(const std::function<void(StationState&)>& adjust = {},
                         Port* backend = nullptr)
        : port_(backend != nullptr ? *backend : recorder), link(state, port_) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (int k = 1; k <= channelCount; ++k) {
            state.channels[k] = {QStringLiteral("CH%1").arg(k), 27000 + k * 10, 27100 + k * 10};
        }
        if (adjust) {
            adjust(state);
        }
        core = std::make_unique<StationCore>(state, link);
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
    // What reached the port since the last look.
    QStringList log() {
        QStringList result = portLog(recorder.writes());
        recorder.clear();
        return result;
    }
    // A gesture of the operator's on the slider: one key's press and release.
    void key(int steps) {
        core->tuningRange().stepLines(steps);
        core->tuningRange().endGesture();
    }
    QString settingsPath() const { return QDir(config.path()).filePath("zelvar/VESKORA.ini"); }

    QTemporaryDir config;
    StationState state;
    RecorderPort recorder;

private:
    Port& port_;

public:
    RadioLink link;
    RecordingView view;
    std::unique_ptr<StationCore> core;
};
