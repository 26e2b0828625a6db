// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ftdiAdapters.h"

#include <QString>
#include <vector>

// What the FTDI link tells the operator of the adapters: where each is, and
// why the one to drive is missing or cannot be had, with the cure.

// "--port=ftdi:" with nothing after the colon.
QString ftdiNoSerialText();
// libftdi could not start: libusb finds no USB.
QString ftdiLibraryFailureText();
// libusb could not list the bus; libusbWords is its reason.
QString ftdiBusListFailureText(const QString& libusbWords);

// "FTDI FT232R adapter A50285BI (USB bus 1 device 2)".
QString ftdiAdapterText(const FtdiAdapter& adapter);

// Why there is no adapter to drive: serial is the one asked for (empty for
// "ftdi"), present every FTDI adapter on the bus.
QString ftdiNotFoundText(const QString& serial, const std::vector<FtdiAdapter>& present);

// Why an adapter that is there cannot be had.
struct FtdiRefusal {
    enum Cause {
        NotPermitted, // the usbfs node may not be opened
        Gone,         // unplugged since it was listed
        HeldByDriver, // a kernel driver has it and could not be detached
        InUse,        // another program has claimed it
        Other,        // anything else libftdi reports
    };
    Cause cause = Other;
    int sysErrno = 0; // the system's answer, 0 when unknown
    QString driver;   // HeldByDriver: the kernel driver's name
    QString library;  // Other: libftdi's words
    QString stage;    // Other: what failed, "open", "set to bit-bang mode" ...
};
QString ftdiRefusalText(const FtdiAdapter& adapter, const FtdiRefusal& refusal);
