// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/wiring.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

struct gpiod_chip;

// Which GPIO chip and which of its lines the radio hangs on, as the port's
// name gives them, and where the chip is found.

// True for the names that choose this link: "gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY"
// (and a bare "gpio", which is then refused with the form to use).
bool isGpioPortName(const QString& name);

// The chip and the line offsets a name gives, in the order of the name.
struct GpioLines {
    // As the operator gave it: a name (gpiochip0), a device file
    // (/dev/gpiochip0), a number (0) or the chip's label.
    QString chip;
    unsigned frame = 0;
    unsigned clock = 0;
    unsigned data = 0;
    unsigned transmitKey = 0;
    unsigned busy = 0;
};

// The radio's lines in the order the name gives them; the first four are
// the outputs, in the order of their data-register bits.
struct GpioRole {
    unsigned GpioLines::*offset;
    const char* name;
    uint8_t bit; // the line's data-register bit, 0 for the busy input
};
inline constexpr std::array<GpioRole, 5> gpioRoles = {{
    {&GpioLines::frame, "frame", wiring::frame},
    {&GpioLines::clock, "clock", wiring::clock},
    {&GpioLines::data, "data", wiring::dataInverted},
    {&GpioLines::transmitKey, "transmit key", wiring::transmitKey},
    {&GpioLines::busy, "busy", 0},
}};
inline constexpr std::size_t gpioOutputCount = gpioRoles.size() - 1;

// Reads a name; throws PortOpenError saying what is wrong with it, with the
// form to use and an example.
GpioLines parseGpioPortName(const QString& name);

// A chip opened through libgpiod, closed when it goes.
struct GpioChipClose {
    void operator()(gpiod_chip* chip) const;
};
using GpioChip = std::unique_ptr<gpiod_chip, GpioChipClose>;

// The chips' device files, /dev/gpiochip0 first and gpiochip10 after gpiochip9.
QStringList gpioChipFiles();

// The device file of the chip as the operator names it: a number, a path, a
// name under /dev, else the label of one of the chips; empty when none has
// that label.
QString gpioChipFile(const QString& chip);
