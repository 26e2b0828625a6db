#pragma once

#include "ieee1284Port.h"
#include "portBackend.h"
#include "portOpenError.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Which port the program drives, from the command line.
struct PortOptions {
    QString port = QStringLiteral("auto"); // "auto", "sim" or a port's name
    std::vector<int32_t> simBusy;          // the simulated radio's busy channels, kHz
    QString trace;                         // trace file, empty for none
};

// Where the real ports come from: libieee1284 in the program, a fixed list
// in tests.
class PortDirectory {
public:
    virtual ~PortDirectory() = default;
    virtual std::vector<PortCandidate> list() = 0;
    // Opens and claims the named port; throws PortOpenError.
    virtual std::unique_ptr<PortBackend> open(const QString& name) = 0;
};

// The ports libieee1284 finds, opened as Ieee1284Port.
class Ieee1284Directory : public PortDirectory {
public:
    std::vector<PortCandidate> list() override;
    std::unique_ptr<PortBackend> open(const QString& name) override;
};

// The port "auto" drives: among the kernel's ports (never the direct-I/O
// candidates), the one at 0x378, else the first; none when there is none.
const PortCandidate* AutoPort(const std::vector<PortCandidate>& ports);

// Opens the port the options name, with a trace around it when asked:
// "sim" the simulated radio, "auto" as AutoPort says or the simulated radio
// when the machine has no port, any other text the port of that name.
// A port found or named that cannot be opened is a PortOpenError, never a
// quiet change to the simulation.
std::unique_ptr<PortBackend> OpenPort(const PortOptions& options, PortDirectory& directory);
std::unique_ptr<PortBackend> OpenPort(const PortOptions& options);
