#pragma once

#include "radio/port.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct parport;
struct parport_list;

// A parallel port as libieee1284 lists it.
struct PortCandidate {
    QString name;       // "parport0", or "0x378" for direct I/O
    unsigned long base; // the base address, 0 when unknown
    QString deviceFile; // "/dev/parport0", "/dev/port", or empty
    // Reached through the kernel's parport driver (ppdev, /dev/parportN), as
    // opposed to a direct-I/O candidate listed whether or not a port is there.
    bool kernelDriver;
};

// The ports libieee1284 finds on this machine (none when it finds nothing).
std::vector<PortCandidate> listIeee1284Ports();

// A real parallel port through libieee1284: opened and claimed for the whole
// run, released and closed at the end. Throws PortOpenError, saying why and
// what to do, when the port is missing, not permitted or in use.
class Ieee1284Port : public Port {
public:
    explicit Ieee1284Port(const QString& name);
    ~Ieee1284Port() override;

    Ieee1284Port(const Ieee1284Port&) = delete;
    Ieee1284Port& operator=(const Ieee1284Port&) = delete;

    void writeData(uint8_t value) override;
    // The raw status register, bit 7 as the register holds it (the library
    // reports the BUSY pin's level instead, so that bit is turned back).
    uint8_t readStatus() override;
    QString description() const override { return description_; }

private:
    struct FreeList {
        void operator()(parport_list* list) const;
    };
    struct Close {
        void operator()(parport* port) const;
    };
    struct Release {
        void operator()(parport* port) const;
    };

    // Undone in reverse order: release, close, free the list.
    std::unique_ptr<parport_list, FreeList> list_;
    std::unique_ptr<parport, Close> opened_;
    std::unique_ptr<parport, Release> claimed_;
    QString description_;
};

// libieee1284's status value (pin levels) as the status register holds it.
uint8_t registerStatusFromLibrary(int libraryStatus);

// Why a port cannot be used and what to do about it, for the operator.
// stage is "open" or "claim"; error is the library's E1284 code, sysErrno
// the system's errno after the call (0 when none).
QString portFailureText(const PortCandidate& port, const char* stage, int error, int sysErrno);
