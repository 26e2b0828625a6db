// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

struct parport;

// The parallel ports libieee1284 finds, and the one "auto" chooses.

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

// What the machine has behind one port of libieee1284's list.
PortCandidate candidateOf(const parport& port);

// The ppdev device files there are (/dev/parportN, /dev/parports/N), whether
// or not the kernel lists a port behind them.
std::vector<QString> parportDeviceFiles();

// The port "auto" drives: among the kernel's ports whose device file is
// there (never libieee1284's direct-I/O guesses), the one at 0x378, else the
// first; none when there is none.
const PortCandidate* autoPort(const std::vector<PortCandidate>& ports);
