#pragma once

#include "remote/radioControl.h"

#include <QString>

class MainWindow;
class RadioLink;
struct StationState;

// Remote control through the main window's own controls and handlers, so
// that the display, the station state and the port end up exactly as after
// the operator's action.
//
// Once the port is lost, everything that reads or moves the radio (the
// frequencies, the transmitter, the busy line, tuning, VFO and channel
// selection) throws PortFailure with lostPortText, which the remote control
// answers as an I/O error; the VFO mode, the channel number and the band
// limits, which are the program's own, still answer.
class MainWindowControl : public RadioControl {
public:
    MainWindowControl(MainWindow& window, StationState& station, RadioLink& link);

    int32_t receiveKhz() const override;
    int32_t transmitKhz() const override;
    bool transmitting() const override;
    bool vfoMode() const override;
    int currentChannel() const override;
    int32_t bandLowKhz() const override;
    int32_t bandHighKhz() const override;

    void selectVfo() override;
    void selectChannel(int channel) override;
    void tuneVfo(int32_t khz) override;
    void pressPushToTalk() override;
    void releasePushToTalk() override;
    bool busy() override;

    static const QString lostPortText;

private:
    void needRadio() const;

    MainWindow& window_;
    StationState& station_;
    RadioLink& link_;
};
