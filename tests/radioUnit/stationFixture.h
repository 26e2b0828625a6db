#pragma once

#include "main/helpViewer.h"
#include "portLog.h"
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioLink/stationState.h"
#include "radioUnit/radioUnit.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// One main window on a recorder port, with its own settings folder and the
// eight channels "CH1" .. "CH8" on 27010 .. 27080 kHz (receive) and
// 27110 .. 27180 kHz (transmit).
struct Station {
    explicit Station(const std::function<void(StationState&)>& adjust = {},
                     PortBackend* backend = nullptr)
        : port_(backend != nullptr ? *backend : recorder), link(state, port_),
          help(QDir(config.path()).filePath("missing-manual.html")) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (int k = 1; k <= ChannelCount; ++k) {
            state.MemoName[k] = QStringLiteral("CH%1").arg(k);
            state.RxFreq[k] = 27000 + k * 10;
            state.TxFreq[k] = 27100 + k * 10;
        }
        if (adjust) {
            adjust(state);
        }
        form = std::make_unique<TForm1>(state, link, help);
        form->setDialogs(&form2, &form3);
        form->Timer1->stop(); // the tests tick by hand unless they say otherwise
    }

    // One poll tick, as the timer would run it.
    void tick() { form->Timer1Timer(); }
    // What reached the port since the last look.
    QStringList log() {
        const QStringList result = PortLog(recorder.writes());
        recorder.clear();
        return result;
    }
    QString settingsPath() const { return QDir(config.path()).filePath("zelvar/VESKORA.ini"); }

    QTemporaryDir config;
    StationState state;
    RecorderPort recorder;

private:
    PortBackend& port_;

public:
    RadioLink link;
    HelpViewer help;
    QWidget form2;
    QWidget form3;
    std::unique_ptr<TForm1> form;
};
