// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The emulated FTDI adapters' log (see emulatedFtdi.h) as a test reads it.
#include "support/emulatedDeviceLog.h"

struct EmulatedFtdiLog : EmulatedDeviceLog {
    using EmulatedDeviceLog::EmulatedDeviceLog;

    // Every state the program put on the pins, in order, in the data
    // register's layout: one byte per data-register write, also for the
    // bytes inside one USB transfer.
    std::vector<uint8_t> writes() const {
        return bytes(QStringLiteral("bulk-out \\d+ pins ([0-9a-f ]+) = 0$"));
    }
    // The status register (bit 7 set: busy) each pin read came to.
    std::vector<uint8_t> reads() const {
        return bytes(QStringLiteral("SIO_READ_PINS = 0 0x.. status 0x(..)$"));
    }
    // The bulk transfers that reached the pins, by their number of bytes.
    std::vector<int> transfers() const {
        static const QRegularExpression transfer(QStringLiteral("bulk-out (\\d+) pins .* = 0$"));
        std::vector<int> sizes;
        for (const QString& event : events) {
            const QRegularExpressionMatch match = transfer.match(event);
            if (match.hasMatch()) {
                sizes.push_back(match.captured(1).toInt());
            }
        }
        return sizes;
    }
    // The pin reads the adapter answered.
    qsizetype pinReads() const { return count(QStringLiteral("SIO_READ_PINS = 0 ")); }

    // The client that claimed the adapter; 0 when none did.
    int claimingClient() const { return firstClientWith(QStringLiteral("CLAIMINTERFACE 0 = 0$")); }
};
