// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

// A port that stops working while the program runs (unplugged, its driver
// gone): thrown by a port's access.
class PortFailure : public std::runtime_error {
public:
    explicit PortFailure(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The two registers of the parallel port the radio hangs on, wherever they
// really are: a real port, the simulated radio, or a trace wrapped around
// either. The program picks one at start.
class Port {
public:
    virtual ~Port() = default;

    // Outputs one byte to the data register (0x378). Throws PortFailure.
    virtual void writeData(uint8_t value) = 0;
    // Reads the status register (0x379) once, as the register holds it.
    // Throws PortFailure.
    virtual uint8_t readStatus() = 0;
    // What the operator is told the program drives, e.g. "the simulated radio".
    virtual QString description() const = 0;
};
