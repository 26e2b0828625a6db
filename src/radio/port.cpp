// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/port.h"

#include "radio/wiring.h"

Pinout parallelPortPinout() {
    auto line = [](const char* signal, int pin) {
        return Pinout::Line{QString::fromLatin1(signal), QString::number(pin)};
    };
    return Pinout{line("data bit 0", wiring::framePin),
                  line("data bit 1", wiring::clockPin),
                  line("data bit 2", wiring::dataPin),
                  line("data bit 4", wiring::transmitKeyPin),
                  line("status bit 7", wiring::busyPin),
                  QStringLiteral("pin "),
                  QStringLiteral("pins "),
                  QStringLiteral("pins 2 to 9"),
                  QStringLiteral("a ground pin (18 to 25)")};
}
