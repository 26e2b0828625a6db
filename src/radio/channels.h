// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int channelCount = 8;

// One memory channel: the name the display shows and its two frequencies (kHz).
struct Channel {
    QString name;
    int32_t receiveKhz = 0;
    int32_t transmitKhz = 0;
    bool operator==(const Channel&) const = default;
};

// The eight memory channels, numbered 1 to 8 as the operator knows them.
template <typename T> class ChannelTable {
public:
    T& operator[](int channel) { return items_.at(static_cast<std::size_t>(channel - 1)); }
    const T& operator[](int channel) const {
        return items_.at(static_cast<std::size_t>(channel - 1));
    }

private:
    std::array<T, channelCount> items_{};
};

// The channels a new station starts with, where the settings file has none.
ChannelTable<Channel> defaultChannels();
