// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the station core tells the window to show. Each call says what
// changed; what the view needs besides (the mode, the channel, the tuning
// range) it reads from the core.
class StationView {
public:
    virtual ~StationView() = default;

    // The display's text: the frequency, the channel's name, or "-ERROR- ".
    virtual void showDisplay(const QString& text) = 0;
    // Which of VFO and M1 .. M8 is down: 0 for VFO, else the channel.
    virtual void showModeButton(int selection) = 0;
    // "RX-" on aqua, or "TX-" on red.
    virtual void showTransmitting(bool transmitting) = 0;
    // "BUSY" on yellow, or three blanks on aqua.
    virtual void showBusy(bool busy) = 0;
    virtual void showScanning(bool scanning) = 0;
    // The station tuned: to a VFO step, or to a channel.
    virtual void showTuned() = 0;
    // The port stopped working; message says so, with what became of the
    // transmitter and what to do.
    virtual void showPortLost(const QString& message) = 0;
};
