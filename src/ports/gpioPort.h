// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <memory>

// The radio on the lines of a GPIO chip, through libgpiod (the kernel's GPIO
// character device): the same lines as on the parallel port.

// True for the names that choose this link: "gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY".
bool isGpioPortName(const QString& name);

// Requests the lines the name gives; throws PortOpenError with the cause
// and the cure when it cannot.
std::unique_ptr<Port> openGpioPort(const QString& name);
