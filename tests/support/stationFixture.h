// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "station/stationCore.h"
#include "support/mainWindowControls.h"
#include "support/portLog.h"
#include "support/recorderPort.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// One station core and its main window on a recorder port, with its own
// settings folder and the eight channels "CH1" .. "CH8" on 27010 .. 27080 kHz
// (receive) and 27110 .. 27180 kHz (transmit).
struct Station {
    explicit Station(const std::function<void(StationState&)>& adjust = {}, Port* backend = nullptr)
        : port_(backend != nullptr ? *backend : recorder), link(state, port_), core(state, link),
          help(QDir(config.path()).filePath("missing-manual.html")) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (int k = 1; k <= channelCount; ++k) {
            state.channels[k] = {QStringLiteral("CH%1").arg(k), 27000 + k * 10, 27100 + k * 10};
        }
        if (adjust) {
            adjust(state);
        }
        window = std::make_unique<MainWindow>(core, help);
        window->setDialogs(&bandDialog, &channelDialog);
        controls = std::make_unique<MainWindowControls>(*window, core);
        controls->pollTimer->stop(); // the tests tick by hand unless they say otherwise
    }

    // One poll tick, as the timer would run it.
    void tick() { core.onPoll(); }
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
    StationCore core;
    HelpViewer help;
    QWidget bandDialog;
    QWidget channelDialog;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowControls> controls;
};
