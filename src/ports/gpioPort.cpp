// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/gpioPort.h"

#include "ports/portOpenError.h"

bool isGpioPortName(const QString& name) {
    return name.startsWith(QLatin1String("gpio:"));
}

std::unique_ptr<Port> openGpioPort(const QString& name) {
    throw PortOpenError(QStringLiteral("cannot open %1: not built yet").arg(name));
}
