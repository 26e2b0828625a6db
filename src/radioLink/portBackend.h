#pragma once

#include <QString>
#include <cstdint>

// Where the port's bytes go: a real parallel port, the simulated radio, a
// recorder for tests, or a trace wrapped around any of them. The program
// picks one at start.
class PortBackend {
public:
    virtual ~PortBackend() = default;

    // Outputs one byte to the data register (0x378).
    virtual void writeData(uint8_t value) = 0;
    // Reads the status register (0x379) once, as the register holds it.
    virtual uint8_t readStatus() = 0;
    // What the operator is told the program drives, e.g. "simulated radio".
    virtual QString description() const = 0;
};
