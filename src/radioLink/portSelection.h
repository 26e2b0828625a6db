#pragma once

#include "portBackend.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Which port the program drives, from the command line.
struct PortOptions {
    QString port = QStringLiteral("auto");  // "auto", "sim" or a port's name
    std::vector<int32_t> simBusy;            // the simulated radio's busy channels, kHz
    QString trace;                           // trace file, empty for none
};

// A port that cannot be opened or claimed: the reason and what to do.
class PortOpenError : public std::runtime_error {
public:
    explicit PortOpenError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Opens the port the options name (with a trace around it when asked).
// Throws PortOpenError; never falls back to the simulation silently.
std::unique_ptr<PortBackend> OpenPort(const PortOptions& options);
