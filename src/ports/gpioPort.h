// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <memory>

// The radio on the lines of a GPIO chip, through libgpiod (the kernel's GPIO
// character device): the same lines as on the parallel port.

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

// Reads a name; throws PortOpenError saying what is wrong with it, with the
// form to use and an example.
GpioLines parseGpioPortName(const QString& name);

// Requests the lines the name gives, the four outputs low at first, under
// the consumer name "zelvar", for the whole run (released when the port
// goes); throws PortOpenError with the cause and the cure when it cannot.
// Each data-register write sets the four outputs at once, in one request to
// the kernel; the status read reads the busy line (low: busy, bit 7 set).
std::unique_ptr<Port> openGpioPort(const QString& name);
