// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The emulated parallel port's log (see emulatedParport.h) as a test reads it.
#include "support/emulatedDeviceLog.h"

struct EmulatedParportLog : EmulatedDeviceLog {
    using EmulatedDeviceLog::EmulatedDeviceLog;

    // The data bytes the port took, in order.
    std::vector<uint8_t> writes() const { return bytes(QStringLiteral("PPWDATA 0x(..) = 0$")); }
    // The status bytes it answered, in order.
    std::vector<uint8_t> reads() const { return bytes(QStringLiteral("PPRSTATUS = 0 0x(..)$")); }

    // The client that asked for the port alone (PPEXCL); 0 when none did.
    int exclusiveClient() const { return firstClientWith(QStringLiteral("PPEXCL = 0$")); }
};
