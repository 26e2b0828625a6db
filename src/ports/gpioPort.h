// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <memory>

// The radio on the lines of a GPIO chip, through libgpiod (the kernel's GPIO
// character device): the same lines as on the parallel port. The name that
// chooses the chip and its lines is gpioLines.h's; what the operator is
// told, gpioMessages.h's.

// Requests the lines the name gives, the four outputs low at first, under
// the consumer name "zelvar", for as long as the port lives; throws
// PortOpenError with the cause and the cure when it cannot.
// Each data-register write sets the four outputs at once, in one request to
// the kernel; the status read reads the busy line (low: busy, bit 7 set).
std::unique_ptr<Port> openGpioPort(const QString& name);
