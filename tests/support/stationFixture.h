// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainWindow/mainWindow.h"
#include "station/stationCore.h"
#include "support/mainWindowControls.h"
#include "support/recordedRadio.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// One station core and its main window on a recorded radio.
struct Station : RecordedRadio {
    explicit Station(const std::function<void(StationState&)>& adjust = {}, Port* backend = nullptr)
        : RecordedRadio(adjust, backend), core(state, link),
          help(QDir(config.path()).filePath("missing-manual.html")) {
        window = std::make_unique<MainWindow>(core, help);
        window->setDialogs(&bandDialog, &channelDialog);
        controls = std::make_unique<MainWindowControls>(*window, core);
        controls->pollTimer->stop(); // the tests tick by hand unless they say otherwise
    }

    // One poll tick, as the timer would run it.
    void tick() { core.onPoll(); }

    StationCore core;
    HelpViewer help;
    QWidget bandDialog;
    QWidget channelDialog;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowControls> controls;
};
