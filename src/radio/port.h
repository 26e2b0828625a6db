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

// Where the radio's lines are on a port's connector, in the words printed
// beside its pins, for the builder's wiring check. signal names the line as
// the port's own documentation does ("data bit 0"), pin as the connector is
// marked ("2"); pinWord and pinsWord come before one pin and several ("pin
// 2", "pins 3 and 4").
struct Pinout {
    struct Line {
        QString signal;
        QString pin;
    };
    Line frame;
    Line clock;
    Line data;
    Line transmitKey;
    Line busy;
    QString pinWord;
    QString pinsWord;
    QString allDataLines; // every output the link drives: "pins 2 to 9"
    QString ground;       // where to measure against: "a ground pin (18 to 25)"
};

// The DB-25 plug of the parallel port.
Pinout parallelPortPinout();

// The two registers of the parallel port the radio hangs on, wherever they
// really are: a real port, a USB or GPIO link with the same lines, the
// simulated radio, or a trace wrapped around any of them. The program picks
// one at start.
class Port {
public:
    virtual ~Port() = default;

    // Outputs one byte to the data register (0x378). Throws PortFailure.
    virtual void writeData(uint8_t value) = 0;
    // The writes from beginBatch() to endBatch() go out in order, one right
    // after the other (a synthesizer load): a link that can send them in one
    // go collects them and sends them at endBatch(), the others write each at
    // once. endBatch() throws PortFailure when they did not all reach the
    // lines; a batch that a failure ended is dropped by the next beginBatch().
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // Reads the status register (0x379) once, as the register holds it.
    // Throws PortFailure.
    virtual uint8_t readStatus() = 0;

    // What became of a release made from a signal handler.
    enum class SignalRelease {
        Impossible,  // the link cannot be driven there
        Unconfirmed, // written, but the port did not answer after it
        Confirmed,
    };
    // The last resort of a program that is crashing: every data line low,
    // made from a signal handler, where nothing but system calls may run (no
    // allocation, no lock, no exception), then confirmed where the port can
    // tell. A link that needs more than that says Impossible.
    virtual SignalRelease releaseInSignalHandler() noexcept { return SignalRelease::Impossible; }
    // What the operator is told the program drives, e.g. "the simulated radio".
    virtual QString description() const = 0;
    // True when no radio is behind it but the simulated one.
    virtual bool isSimulation() const { return false; }
    // Where the lines are; a parallel port's DB-25 unless the link says
    // otherwise.
    virtual Pinout pinout() const { return parallelPortPinout(); }
};
