// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// A port (or its trace file) that cannot be opened or claimed: the text says
// why and what to do. The program stops with status 2 before any window.
class PortOpenError : public std::runtime_error {
public:
    explicit PortOpenError(const QString& text) : std::runtime_error(text.toStdString()) {}
};
