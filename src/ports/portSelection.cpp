// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/portSelection.h"

#include "ports/ftdiPort.h"
#include "ports/gpioLines.h"
#include "ports/gpioPort.h"
#include "ports/ieee1284Messages.h"
#include "ports/ieee1284Port.h"
#include "ports/simulatedRadio.h"
#include "ports/tracePort.h"

std::vector<PortCandidate> Ieee1284Directory::list() {
    return listIeee1284Ports();
}

std::unique_ptr<Port> Ieee1284Directory::open(const QString& name) {
    return std::make_unique<Ieee1284Port>(name);
}

std::vector<QString> Ieee1284Directory::deviceFiles() {
    return parportDeviceFiles();
}

namespace {

std::unique_ptr<Port> openUntraced(const PortOptions& options, PortDirectory& directory) {
    auto simulatedRadio = [&options] {
        auto radio = std::make_unique<SimulatedRadio>(options.simBusy);
        radio->setWiringCheck(options.wiringCheck);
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
            const std::vector<QString> deviceFiles = directory.deviceFiles();
            if (!deviceFiles.empty()) {
                throw PortOpenError(orphanDeviceFileText(deviceFiles.front()));
            }
            auto radio = simulatedRadio();
            radio->setReason(noParallelPortReason(ports));
            return radio;
        }
        return directory.open(chosen->name);
    }
    for (const PortCandidate& port : ports) {
        if (port.name == options.port) {
            return directory.open(port.name);
        }
    }
    throw PortOpenError(unknownParallelPortText(options.port, ports));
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
