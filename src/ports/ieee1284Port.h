// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct parport;
struct parport_list;

// A parallel port as libieee1284 lists it, and what the machine really has
// behind it.
struct PortCandidate {
    QString name;       // "parport0", or "0x378" for one of libieee1284's guesses
    unsigned long base; // the base address, 0 when unknown
    // The kernel's port: its ppdev device file (/dev/parportN, or
    // /dev/parports/N where only that is there). A guess: the file
    // libieee1284 would reach it through, "/dev/port" or empty.
    QString deviceFile;
    // The kernel lists the port (/proc/sys/dev/parport/NAME). Where it lists
    // none, libieee1284 guesses 0x278, 0x378 and 0x3bc for direct I/O,
    // whether or not a port is there.
    bool kernelDriver;
    // The device file is there (for the kernel's port: ppdev is loaded).
    bool deviceFileExists = true;
};

// The ports libieee1284 finds on this machine (none when it finds nothing).
std::vector<PortCandidate> listIeee1284Ports();

// The ppdev device files there are (/dev/parportN, /dev/parports/N), whether
// or not the kernel lists a port behind them.
std::vector<QString> parportDeviceFiles();

// A real parallel port through libieee1284: opened and claimed for the whole
// run, released and closed at the end. Throws PortOpenError, saying why and
// what to do, when the port is missing, not permitted or in use.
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

// Why a port cannot be used and what to do about it, for the operator.
// stage is "open" or "claim"; error is the library's E1284 code, sysErrno
// the system's errno after the call (0 when none).
QString portFailureText(const PortCandidate& port, const char* stage, int error, int sysErrno);

// Why the kernel's device file of port cannot be opened (sysErrno from
// open()), and what to do about it.
QString deviceFileFailureText(const PortCandidate& port, int sysErrno);

// Why direct I/O at one of libieee1284's guessed addresses failed: what
// ioperm() and /dev/port each answered (0: it worked).
QString directIoFailureText(const PortCandidate& port, int iopermErrno, int devPortErrno);
