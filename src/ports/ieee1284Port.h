// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <cstdint>
#include <memory>

struct parport;
struct parport_list;

// A real parallel port through libieee1284: opened and claimed for as long
// as it lives, released and closed when it goes. Throws PortOpenError,
// saying why and what to do, when the port is missing, not permitted or in
// use. Which ports there are is ieee1284Ports.h's; what the operator is
// told, ieee1284Messages.h's.
//
// The kernel's ports are opened exclusively (no other program can toggle
// the lines while the radio hangs on them), and only through their device
// file: a device file that cannot be opened is said as such, never quietly
// replaced by the direct I/O libieee1284 falls back to.
class Ieee1284Port : public Port {
public:
    explicit Ieee1284Port(const QString& name);
    ~Ieee1284Port() override;

    Ieee1284Port(const Ieee1284Port&) = delete;
    Ieee1284Port& operator=(const Ieee1284Port&) = delete;

    // libieee1284 tells nothing of a write that fails: once a status read has
    // failed, every write is still tried but throws PortFailure, since
    // nobody can tell whether it reached the lines.
    void writeData(uint8_t value) override;
    // The raw status register, bit 7 as the register holds it (the library
    // reports the BUSY pin's level instead, so that bit is turned back).
    uint8_t readStatus() override;
    // ppdev's data write and status read are one ioctl each, direct I/O's an
    // outb and an inb: both may run in a signal handler.
    SignalRelease releaseInSignalHandler() noexcept override;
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
    QString lost_; // why the port stopped answering; empty while it answers
};

// libieee1284's status value (pin levels) as the status register holds it.
uint8_t registerStatusFromLibrary(int libraryStatus);
