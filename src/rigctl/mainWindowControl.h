#pragma once

#include "radioControl.h"

class RadioLink;
struct StationState;
class TForm1;

// Remote control through the main window's own controls and handlers, so
// that the display, the station state and the port end up exactly as after
// the operator's action.
class MainWindowControl : public RadioControl {
public:
    MainWindowControl(TForm1& form, StationState& station, RadioLink& link);

    int32_t receiveKhz() const override;
    int32_t transmitKhz() const override;
    bool transmitting() const override;
    bool vfoMode() const override;
    int currentChannel() const override;
    int32_t vfoLowKhz() const override;
    int32_t vfoHighKhz() const override;

    void clickVfo() override;
    void clickChannel(int channel) override;
    void setSliderPosition(int32_t position) override;
    void pressPushToTalk() override;
    void releasePushToTalk() override;
    bool busy() override;

private:
    TForm1& form_;
    StationState& station_;
    RadioLink& link_;
};
