// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/loadStream.h"

#include <QStringList>
#include <cstdint>
#include <vector>

// Reads the data-register bytes back as the radio sees them: each complete
// synthesizer load as "rx KHZ" or "tx KHZ" (the channel frequency: receive
// loads are 10700 kHz below it), every other byte as "port 0xNN". A load
// whose bytes touch the transmit key, or that is not 110 bytes of the known
// pattern, is not recognised and shows up byte by byte.
inline QStringList portLog(const std::vector<uint8_t>& bytes) {
    QStringList log;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<LoadedWord> load = decodeLoadAt(bytes, at);
        if (load && load->closing == 1) {
            const int32_t khz = load->n * 50 + load->a * 5;
            log << (khz >= 26000 ? QStringLiteral("tx %1").arg(khz)
                                 : QStringLiteral("rx %1").arg(khz + 10700));
            at += 110;
        } else {
            log << QStringLiteral("port 0x%1").arg(bytes[at], 2, 16, QLatin1Char('0'));
            ++at;
        }
    }
    return log;
}

// The entries of an expected log, times over: what a run of equal steps logs.
inline QStringList repeat(const QStringList& entries, int times) {
    QStringList all;
    for (int i = 0; i < times; ++i) {
        all << entries;
    }
    return all;
}
