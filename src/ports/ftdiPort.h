// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <memory>

// The radio on an FTDI USB adapter in asynchronous bit-bang mode, through
// libftdi1: the same lines as on the parallel port, on the adapter's pins.

// True for the names that choose this link: "ftdi" and "ftdi:SERIAL".
bool isFtdiPortName(const QString& name);

// Opens and claims the adapter the name chooses; throws PortOpenError with
// the cause and the cure when it cannot.
std::unique_ptr<Port> openFtdiPort(const QString& name);
