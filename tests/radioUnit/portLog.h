#pragma once

#include "radioLink/wiring.h"

#include <QStringList>
#include <cstdint>
#include <vector>

// Reads the data-register bytes back as the radio sees them: each complete
// synthesizer load as "rx KHZ" or "tx KHZ" (the channel frequency: receive
// loads are 10700 kHz below it), every other byte as "port 0xNN". A load
// whose bytes touch the transmit key, or that is not 110 bytes of the known
// pattern, is not recognised and shows up byte by byte.
inline QStringList PortLog(const std::vector<uint8_t>& bytes) {
    constexpr std::size_t LoadBytes = 110;
    auto bitAt = [&](std::size_t at, bool& one) {
        const uint8_t data = bytes[at] & Wiring::DataInverted;
        const uint8_t expected[5] = {data, data, uint8_t(data | Wiring::Clock),
                                     uint8_t(data | Wiring::Clock), data};
        for (int i = 0; i < 5; ++i) {
            if (bytes[at + i] != expected[i]) {
                return false;
            }
        }
        one = data == 0;
        return true;
    };
    auto loadAt = [&](std::size_t at, int32_t& khz) {
        if (at + LoadBytes > bytes.size()) {
            return false;
        }
        for (std::size_t i = 0; i < 5; ++i) {
            if (bytes[at + i] != Wiring::Frame || bytes[at + 105 + i] != Wiring::Frame) {
                return false;
            }
        }
        int32_t fields[2] = {0, 0};
        std::size_t next = at + 5;
        for (int field = 0; field < 2; ++field) {
            const int width = field == 0 ? 12 : 7;
            for (int bit = 0; bit < width; ++bit, next += 5) {
                bool one = false;
                if (!bitAt(next, one)) {
                    return false;
                }
                fields[field] |= (one ? 1 : 0) << bit;
            }
        }
        bool closing = false;
        if (!bitAt(next, closing) || !closing) {
            return false;
        }
        khz = fields[0] * 50 + fields[1] * 5;
        return true;
    };

    QStringList log;
    std::size_t at = 0;
    while (at < bytes.size()) {
        int32_t khz = 0;
        if (loadAt(at, khz)) {
            log << (khz >= 26000 ? QStringLiteral("tx %1").arg(khz)
                                 : QStringLiteral("rx %1").arg(khz + 10700));
            at += LoadBytes;
        } else {
            log << QStringLiteral("port 0x%1").arg(bytes[at], 2, 16, QLatin1Char('0'));
            ++at;
        }
    }
    return log;
}
