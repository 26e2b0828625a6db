// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/portSelection.h"

#include "ports/ftdiPort.h"
#include "ports/gpioLines.h"
#include "ports/gpioPort.h"
#include "ports/portPhrases.h"
#include "ports/simulatedRadio.h"
#include "ports/tracePort.h"
#include "radio/wiring.h"

#include <QStringList>

std::vector<PortCandidate> Ieee1284Directory::list() {
    return listIeee1284Ports();
}

std::unique_ptr<Port> Ieee1284Directory::open(const QString& name) {
    return std::make_unique<Ieee1284Port>(name);
}

std::vector<QString> Ieee1284Directory::deviceFiles() {
    return parportDeviceFiles();
}

const PortCandidate* autoPort(const std::vector<PortCandidate>& ports) {
    const PortCandidate* first = nullptr;
    for (const PortCandidate& port : ports) {
        if (!port.kernelDriver || !port.deviceFileExists) {
            continue;
        }
        if (port.base == wiring::dataRegister) {
            return &port;
        }
        if (first == nullptr) {
            first = &port;
        }
    }
    return first;
}

namespace {

// "parport0 at 0x378 (/dev/parport0)", as far as it is known.
QString kernelPortText(const PortCandidate& port) {
    QString text = port.name;
    if (port.base != 0) {
        text += QStringLiteral(" at ") + hexBase(port.base);
    }
    if (port.deviceFileExists && !port.deviceFile.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(port.deviceFile);
    }
    return text;
}

// Why "auto" finds nothing to drive, naming only what is there; a device
// file with no port behind it is no reason to simulate but an error.
QString noPortReason(const std::vector<PortCandidate>& ports,
                     const std::vector<QString>& deviceFiles) {
    QStringList kernelPorts;
    for (const PortCandidate& port : ports) {
        if (port.kernelDriver) {
            kernelPorts << kernelPortText(port);
        }
    }
    if (!deviceFiles.empty()) {
        throw PortOpenError(
            QStringLiteral("cannot drive %1: the device file is there, but the kernel lists no "
                           "parallel port behind it. Load the port's driver (sudo modprobe "
                           "parport_pc) and start again; %2. %3")
                .arg(deviceFiles.front(), simulatedRadioHint(), portAccessHint()));
    }
    if (!kernelPorts.isEmpty()) {
        return QStringLiteral("no /dev/parportN device file: the kernel has %1, but its ppdev "
                              "driver is not loaded: sudo modprobe ppdev")
            .arg(listed(kernelPorts));
    }
    return QStringLiteral("no parallel port found: the kernel lists none");
}

QString unknownNameText(const QString& name, const std::vector<PortCandidate>& ports) {
    QStringList kernelPorts;
    QStringList guesses;
    for (const PortCandidate& port : ports) {
        if (port.kernelDriver) {
            kernelPorts << kernelPortText(port);
        } else {
            guesses << port.name;
        }
    }
    if (!kernelPorts.isEmpty()) {
        return QStringLiteral("no parallel port named %1; the kernel's ports here: %2. %3.")
            .arg(name, listed(kernelPorts), simulatedRadioHint());
    }
    if (!guesses.isEmpty()) {
        const QString usual = hexBase(wiring::dataRegister);
        const QString example = guesses.contains(usual) ? usual : guesses.front();
        return QStringLiteral("no parallel port named %1: the kernel lists no parallel port "
                              "here. libieee1284 only guesses at %2 for direct I/O, whether or "
                              "not a port is there (--port=%3 tries one, as root). %4.")
            .arg(name, listed(guesses), example, simulatedRadioHint());
    }
    return QStringLiteral("no parallel port named %1: the kernel lists no parallel port here. %2.")
        .arg(name, simulatedRadioHint());
}

std::unique_ptr<Port> openUntraced(const PortOptions& options, PortDirectory& directory) {
    auto simulatedRadio = [&options] {
        auto radio = std::make_unique<SimulatedRadio>(options.simBusy);
        radio->setLineReport(options.reportLines);
        return radio;
    };
    if (options.port == QLatin1String("sim")) {
        return simulatedRadio();
    }
    if (isFtdiPortName(options.port)) {
        return openFtdiPort(options.port);
    }
    if (isGpioPortName(options.port)) {
        return openGpioPort(options.port);
    }
    const std::vector<PortCandidate> ports = directory.list();
    if (options.port == QLatin1String("auto")) {
        const PortCandidate* chosen = autoPort(ports);
        if (chosen == nullptr) {
            const QString reason = noPortReason(ports, directory.deviceFiles());
            auto radio = simulatedRadio();
            radio->setReason(reason);
            return radio;
        }
        return directory.open(chosen->name);
    }
    for (const PortCandidate& port : ports) {
        if (port.name == options.port) {
            return directory.open(port.name);
        }
    }
    throw PortOpenError(unknownNameText(options.port, ports));
}

} // namespace

std::unique_ptr<Port> openPort(const PortOptions& options, PortDirectory& directory) {
    std::unique_ptr<Port> port = openUntraced(options, directory);
    if (options.trace.isEmpty()) {
        return port;
    }
    return std::make_unique<TracePort>(std::move(port), options.trace);
}

std::unique_ptr<Port> openPort(const PortOptions& options) {
    Ieee1284Directory directory;
    return openPort(options, directory);
}
