// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The emulated GPIO chip's log (see emulatedGpio.h) as a test reads it.
#include "support/emulatedDeviceLog.h"

struct EmulatedGpioLog : EmulatedDeviceLog {
    using EmulatedDeviceLog::EmulatedDeviceLog;

    // Every state the program put on the radio's outputs, in the
    // data-register layout: one byte per set-values request it made.
    std::vector<uint8_t> writes() const {
        return bytes(QStringLiteral("GPIOHANDLE_SET_LINE_VALUES handle \\d+ [01,]+ = 0 lines "
                                    "0x(..)$"));
    }
    // The status register each read of the busy line made (0x80: low, busy).
    std::vector<uint8_t> reads() const {
        return bytes(QStringLiteral("GPIOHANDLE_GET_LINE_VALUES handle \\d+ = 0 [01,]+ status "
                                    "0x(..)$"));
    }
    // The chip's own requests: set-values, get-values, line requests.
    qsizetype setValuesRequests() const {
        return count(QStringLiteral("GPIOHANDLE_SET_LINE_VALUES"));
    }
    qsizetype getValuesRequests() const {
        return count(QStringLiteral("GPIOHANDLE_GET_LINE_VALUES"));
    }
    // The line requests that were granted, as "17,27,22,23 output 0,0,0,0 \"zelvar\"".
    QStringList lineRequests() const {
        static const QRegularExpression granted(
            QStringLiteral("GPIO_GET_LINEHANDLE (.*) = 0 handle \\d+"));
        QStringList found;
        for (const QString& event : events) {
            const QRegularExpressionMatch match = granted.match(event);
            if (match.hasMatch()) {
                found << match.captured(1);
            }
        }
        return found;
    }
};
