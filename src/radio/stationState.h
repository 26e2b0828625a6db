// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/channels.h"

#include <QString>
#include <cstdint>

// What the whole program shares: the VFO band limits, the start-up frequency
// and the channel table (kept in the settings file), plus the display text,
// the last byte written to the port and the transmit flag. Frequencies are kHz.
struct StationState {
    int32_t bandLowKhz = 27000;
    int32_t bandHighKhz = 27450;
    int32_t startKhz = 27200;
    ChannelTable<Channel> channels = defaultChannels();
    QString displayText;
    uint8_t portLatch = 0;
    bool transmitting = false;
};
