// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Which port the program drives, as the command line gives it.
struct PortOptions {
    QString port = QStringLiteral("auto"); // "auto", "sim" or a port's name
    std::vector<int32_t> simBusy;          // the simulated radio's busy channels, kHz
    QString trace;                         // trace file, empty for none
    // The wiring check runs: the simulated radio also reports every level of
    // its data lines.
    bool wiringCheck = false;
};
