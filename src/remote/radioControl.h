#pragma once

#include <cstdint>

// What remote control may see and do on the radio, in kHz and channel
// numbers. Every action is one the operator could take: VFO or a channel
// selected as its button does it, the VFO tuned, PUSH TO TALK pressed or
// released.
class RadioControl {
public:
    virtual ~RadioControl() = default;

    virtual int32_t receiveKhz() const = 0;
    virtual int32_t transmitKhz() const = 0;
    virtual bool transmitting() const = 0;
    // VFO mode, as opposed to memory mode (one of the channels selected).
    virtual bool vfoMode() const = 0;
    // The memory channel 1 .. 8 selected now, or last selected while in VFO mode.
    virtual int currentChannel() const = 0;
    // The VFO band limits.
    virtual int32_t bandLowKhz() const = 0;
    virtual int32_t bandHighKhz() const = 0;

    virtual void selectVfo() = 0;
    virtual void selectChannel(int channel) = 0;
    // Tunes the VFO to khz (VFO mode only), to the 5 kHz step at or below it.
    virtual void tuneVfo(int32_t khz) = 0;
    virtual void pressPushToTalk() = 0;
    virtual void releasePushToTalk() = 0;
    // The busy line, read from the port now.
    virtual bool busy() = 0;
};
