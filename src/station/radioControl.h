// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What remote control may see and do on the radio, in kHz and channel
// numbers. Every action is one the operator could take: VFO or a channel
// selected as its button does it, the VFO tuned, the transmitter keyed and
// released.
class RadioControl {
public:
    virtual ~RadioControl() = default;

    // What the radio is tuned to now: the VFO's frequency or the channel's.
    virtual int32_t receiveKhz() const = 0;
    virtual int32_t transmitKhz() const = 0;
    // The VFO's frequency, also in memory mode (where it is the one the VFO
    // returns to).
    virtual int32_t vfoKhz() const = 0;
    // A memory channel's receive frequency, channel 1 .. 8.
    virtual int32_t channelReceiveKhz(int channel) const = 0;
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
    // Tunes the VFO (VFO mode only) to khz, a 5 kHz step within the band limits.
    virtual void tuneVfo(int32_t khz) = 0;
    // Keys the transmitter for a remote client, or takes over a transmitter
    // already keyed, until releaseTransmitter(), the operator's release of
    // PUSH TO TALK, or the remote transmit time limit.
    virtual void keyTransmitter() = 0;
    // Releases the transmitter, whoever keyed it. Throws PortFailure when
    // the port did not confirm that the release reached the radio.
    virtual void releaseTransmitter() = 0;
    // The busy line, read from the port now.
    virtual bool busy() = 0;
};
