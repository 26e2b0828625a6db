// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ieee1284Ports.h"
#include "ports/portOpenError.h"
#include "ports/portOptions.h"
#include "radio/port.h"

#include <QString>
#include <memory>
#include <vector>

// Where the real ports come from: libieee1284 in the program, a fixed list
// in tests.
class PortDirectory {
public:
    virtual ~PortDirectory() = default;
    virtual std::vector<PortCandidate> list() = 0;
    // Opens and claims the named port; throws PortOpenError.
    virtual std::unique_ptr<Port> open(const QString& name) = 0;
    // The ppdev device files there are, listed or not.
    virtual std::vector<QString> deviceFiles() { return {}; }
};

// The ports libieee1284 finds, opened as Ieee1284Port.
class Ieee1284Directory : public PortDirectory {
public:
    std::vector<PortCandidate> list() override;
    std::unique_ptr<Port> open(const QString& name) override;
    std::vector<QString> deviceFiles() override;
};

// Opens the port the options name, with a trace around it when asked:
// "sim" the simulated radio, "auto" as autoPort says, "ftdi..." an FTDI
// adapter, "gpio:..." a GPIO chip's lines, any other text the parallel port
// of that name. "auto" drives the simulated radio, and says why, only where
// no ppdev device file exists at all. A port found or named that cannot be
// opened is a PortOpenError, never a quiet change to the simulation.
std::unique_ptr<Port> openPort(const PortOptions& options, PortDirectory& directory);
std::unique_ptr<Port> openPort(const PortOptions& options);
