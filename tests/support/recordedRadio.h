// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "support/portLog.h"
#include "support/recorderPort.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

// A station state and its radio link on a recorder port (or on a backend of
// the test's), with a settings folder of its own and the eight channels
// "CH1" .. "CH8" on 27010 .. 27080 kHz (receive) and 27110 .. 27180 kHz
// (transmit). adjust changes the state before anything is built on it.
struct RecordedRadio {
    explicit RecordedRadio(const std::function<void(StationState&)>& adjust, Port* backend)
        : port_(backend != nullptr ? *backend : recorder), link(state, port_) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (int k = 1; k <= channelCount; ++k) {
            state.channels[k] = {QStringLiteral("CH%1").arg(k), 27000 + k * 10, 27100 + k * 10};
        }
        if (adjust) {
            adjust(state);
        }
    }

    // What reached the port since the last look.
    QStringList log() {
        QStringList result = portLog(recorder.writes());
        recorder.clear();
        return result;
    }
    QString settingsPath() const { return QDir(config.path()).filePath("zelvar/VESKORA.ini"); }

    QTemporaryDir config;
    StationState state;
    RecorderPort recorder;

private:
    Port& port_;

public:
    RadioLink link;
};
