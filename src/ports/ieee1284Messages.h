// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ieee1284Ports.h"

#include <QString>
#include <vector>

// What the parallel-port link tells the operator: why the port named or
// found cannot be used, and what to do about it.

// "no parallel port named NAME" and the ports there are instead: the
// kernel's, else libieee1284's guesses.
QString unknownParallelPortText(const QString& name, const std::vector<PortCandidate>& ports);
// Why "auto" found no port to drive, naming only what is there: the
// kernel's ports without ppdev, or none at all.
QString noParallelPortReason(const std::vector<PortCandidate>& ports);
// A ppdev device file with no port behind it: an error, no reason to simulate.
QString orphanDeviceFileText(const QString& deviceFile);

// libieee1284 could not list the ports when the one named was to be opened.
QString portListFailureText(const QString& name);
// The port named is not (or no longer) in libieee1284's list.
QString portNotListedText(const QString& name);

// Why a libieee1284 call on port failed. stage is what was being done, as
// the text says it before the port: "open", "claim" or "drive the data
// lines of"; error is the library's E1284 code, sysErrno the system's errno
// after the call (0 when none).
QString portFailureText(const PortCandidate& port, const char* stage, int error, int sysErrno);

// Why the kernel's device file of port cannot be opened (sysErrno from
// open()).
QString deviceFileFailureText(const PortCandidate& port, int sysErrno);

// Why direct I/O at one of libieee1284's guessed addresses failed: what
// ioperm() and /dev/port each answered (0: it worked).
QString directIoFailureText(const PortCandidate& port, int iopermErrno, int devPortErrno);
