// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/radioControl.h"

#include <QString>
#include <QTimer>
#include <iostream>
#include <ostream>

class MainWindow;
class RadioLink;
struct StationState;

// Remote control through the main window's own controls and handlers, so
// that the display, the station state and the port end up exactly as after
// the operator's action. A transmitter keyed remotely belongs to the remote
// side: the window's loss of the keyboard leaves it on, and after
// transmitLimitSeconds (0: no limit) of remote keying without a release it
// is released, with the reason on the note stream, in case the client that
// keyed it is gone. Keying by PUSH TO TALK has no limit.
//
// Once the port is lost, everything that reads or moves the radio (the
// frequencies, the transmitter, the busy line, tuning, VFO and channel
// selection) throws PortFailure with lostPortText, which the remote control
// answers as an I/O error; the VFO mode, the channel number and the band
// limits, which are the program's own, still answer.
class MainWindowControl : public RadioControl {
public:
    MainWindowControl(MainWindow& window, StationState& station, RadioLink& link,
                      int transmitLimitSeconds = 0, std::ostream& notes = std::cerr);

    int32_t receiveKhz() const override;
    int32_t transmitKhz() const override;
    int32_t vfoKhz() const override;
    int32_t channelReceiveKhz(int channel) const override;
    bool transmitting() const override;
    bool vfoMode() const override;
    int currentChannel() const override;
    int32_t bandLowKhz() const override;
    int32_t bandHighKhz() const override;

    void selectVfo() override;
    void selectChannel(int channel) override;
    void tuneVfo(int32_t khz) override;
    void keyTransmitter() override;
    void releaseTransmitter() override;
    bool busy() override;

    static const QString lostPortText;

private:
    void needRadio() const;
    void onTransmitLimit();

    MainWindow& window_;
    StationState& station_;
    RadioLink& link_;
    int transmitLimitSeconds_;
    std::ostream& notes_;
    QTimer transmitLimit_;
};
