// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/channels.h"

ChannelTable<Channel> defaultChannels() {
    struct Default {
        const char* name;
        int32_t khz; // receive and transmit alike
    };
    static constexpr Default defaults[channelCount] = {
        {"ch 1 cr", 26960}, {"ch 9 ce", 27065}, {"ch 16cr", 27150}, {"ch 17cr", 27160},
        {"ch 19ce", 27185}, {"ch 20cr", 27200}, {"ch 20ce", 27205}, {"ch 22cr", 27220},
    };
    ChannelTable<Channel> channels;
    for (int k = 1; k <= channelCount; ++k) {
        const Default& entry = defaults[k - 1];
        channels[k] = {QString::fromLatin1(entry.name), entry.khz, entry.khz};
    }
    return channels;
}
