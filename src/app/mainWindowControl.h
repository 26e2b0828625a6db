#pragma once

#include "remote/radioControl.h"

class MainWindow;
class RadioLink;
struct StationState;

// Remote control through the main window's own controls and handlers, so
// that the display, the station state and the port end up exactly as after
// the operator's action.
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

private:
    MainWindow& window_;
    StationState& station_;
    RadioLink& link_;
};
