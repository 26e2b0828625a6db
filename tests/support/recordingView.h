// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/stationView.h"

#include <QString>
#include <QStringList>

// A view that keeps what the station core told it: the state it shows now,
// and every call in order ("display 27200", "button M3", "tx", "rx",
// "busy", "free", "scan on", "scan off", "tuned", "port lost").
class RecordingView : public StationView {
public:
    void showDisplay(const QString& text) override {
        display = text;
        calls << QStringLiteral("display ") + text;
    }
    void showModeButton(int selection) override {
        button = selection == 0 ? QStringLiteral("VFO") : QStringLiteral("M%1").arg(selection);
        calls << QStringLiteral("button ") + button;
    }
    void showTransmitting(bool on) override {
        indicator = on ? QStringLiteral("TX-") : QStringLiteral("RX-");
        calls << (on ? QStringLiteral("tx") : QStringLiteral("rx"));
    }
    void showBusy(bool on) override {
        busy = on ? QStringLiteral("BUSY") : QStringLiteral("   ");
        calls << (on ? QStringLiteral("busy") : QStringLiteral("free"));
    }
    void showScanning(bool on) override {
        scanning = on;
        calls << (on ? QStringLiteral("scan on") : QStringLiteral("scan off"));
    }
    void showTuned() override { calls << QStringLiteral("tuned"); }
    void showPortLost(const QString& message) override {
        portLost = message;
        calls << QStringLiteral("port lost");
    }

    // What each call took from the core: calls since the last look.
    QStringList takeCalls() {
        QStringList taken = calls;
        calls.clear();
        return taken;
    }

    QString display;                        // the display's text; empty at start
    QString button = QStringLiteral("VFO"); // the mode button down
    QString indicator;                      // "RX-", "TX-", or empty at start
    QString busy;                           // "BUSY", three blanks, or empty at start
    bool scanning = false;
    QString portLost;
    QStringList calls;
};
