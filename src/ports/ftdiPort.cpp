// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/ftdiPort.h"

#include "ports/portOpenError.h"

bool isFtdiPortName(const QString& name) {
    return name == QLatin1String("ftdi") || name.startsWith(QLatin1String("ftdi:"));
}

std::unique_ptr<Port> openFtdiPort(const QString& name) {
    throw PortOpenError(QStringLiteral("cannot open %1: not built yet").arg(name));
}
