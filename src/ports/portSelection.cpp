#include "ports/portSelection.h"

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

const PortCandidate* autoPort(const std::vector<PortCandidate>& ports) {
    const PortCandidate* first = nullptr;
    for (const PortCandidate& port : ports) {
        if (!port.kernelDriver) {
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

std::unique_ptr<Port> openUntraced(const PortOptions& options, PortDirectory& directory) {
    if (options.port == QLatin1String("sim")) {
        return std::make_unique<SimulatedRadio>(options.simBusy);
    }
    const std::vector<PortCandidate> ports = directory.list();
    if (options.port == QLatin1String("auto")) {
        const PortCandidate* chosen = autoPort(ports);
        if (chosen == nullptr) {
            auto radio = std::make_unique<SimulatedRadio>(options.simBusy);
            radio->setReason(QStringLiteral("no parallel port found"));
            return radio;
        }
        return directory.open(chosen->name);
    }
    QStringList names;
    for (const PortCandidate& port : ports) {
        if (port.name == options.port) {
            return directory.open(port.name);
        }
        names << port.name;
    }
    QString known =
        names.isEmpty()
            ? QStringLiteral("libieee1284 lists none")
            : QStringLiteral("the ports here are: %1").arg(names.join(QStringLiteral(", ")));
    throw PortOpenError(QStringLiteral("no parallel port named %1 (%2); --port=sim drives the "
                                       "simulated radio")
                            .arg(options.port, known));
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
