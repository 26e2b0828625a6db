#pragma once

#include <cstdint>

// What remote control may see and do on the radio. Every action is one of
// the operator's: a click on VFO or a channel button, the slider moved by
// program, PUSH TO TALK pressed or released. Frequencies are in kHz.
class RadioControl {
public:
    virtual ~RadioControl() = default;

    virtual int32_t receiveKhz() const = 0;
    virtual int32_t transmitKhz() const = 0;
    virtual bool transmitting() const = 0;
    // VFO mode (VFO down) or memory mode (one of M1 .. M8 down).
    virtual bool vfoMode() const = 0;
    // The memory channel 1 .. 8 selected now, or last selected while in VFO mode.
    virtual int currentChannel() const = 0;
    // The VFO band limits.
    virtual int32_t vfoLowKhz() const = 0;
    virtual int32_t vfoHighKhz() const = 0;

    virtual void clickVfo() = 0;
    virtual void clickChannel(int channel) = 0;
    // Sets the tuning slider's position by program (kHz div 5 in VFO mode).
    virtual void setSliderPosition(int32_t position) = 0;
    virtual void pressPushToTalk() = 0;
    virtual void releasePushToTalk() = 0;
    // The busy line, read from the port now.
    virtual bool busy() = 0;
};
