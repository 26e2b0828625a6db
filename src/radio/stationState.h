// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/channels.h"

#include <QString>
#include <cstdint>
#include <optional>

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

    // The settings file that was there at start but could not be read, told
    // apart as the file system tells files apart (a link by the link itself),
    // and by when it was made, since a new file may get the number of one
    // removed: saves leave it as it is, since this run never had what it holds.
    struct UnreadFile {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t madeNanoseconds = 0; // 0 where the file system does not tell
        bool operator==(const UnreadFile&) const = default;
    };
    std::optional<UnreadFile> unreadSettingsFile;
};
