// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The radio on an FTDI USB adapter in asynchronous bit-bang mode, through
// libftdi1: the same lines as on the parallel port, on the adapter's pins.
// D0..D4 are outputs and the pin byte written is the data-register byte
// (D0 frame, D1 clock, D2 data inverted, D3 low, D4 transmit key); D7 is the
// busy input, busy while low. A load's writes go out as one USB transfer and
// the adapter clocks them onto the pins at its bit-bang rate.

// True for the names that choose this link: "ftdi" and "ftdi:SERIAL".
bool isFtdiPortName(const QString& name);

// Opens and claims the adapter the name chooses; throws PortOpenError with
// the cause and the cure when it cannot.
std::unique_ptr<Port> openFtdiPort(const QString& name);

// The rate asked of libftdi (ftdi_set_baudrate, in bit-bang mode): 62500 baud
// on the chip, each pin state held 1 to 4 microseconds (see the README).
constexpr int ftdiBitBangRate = 15625;

// What the program found of an FTDI adapter on the bus, to tell the operator.
struct FtdiAdapter {
    uint16_t product = 0; // the USB product id: 0x6001, 0x6014, 0x6010 ...
    uint16_t release = 0; // bcdDevice, which tells the chips of one product id apart
    int bus = 0;
    int address = 0;
    QString serial;        // empty where it could not be read
    QString interfaceName; // its first interface in sysfs, "1-1:1.0"; empty when unknown
};

// "FT232R", "FT232H", "FT2232H" ...; "product 0x6011" for one without a name here.
QString ftdiChipName(uint16_t product, uint16_t release);
// True for the adapters this link drives: FT232R, FT232H, FT2232.
bool ftdiChipDriven(uint16_t product);
// "FTDI FT232R adapter A50285BI (USB bus 1 device 2)".
QString ftdiAdapterText(const FtdiAdapter& adapter);
// The adapter's pins in the words printed on its board: TXD, RXD ... on an
// FT232R breakout, AD0 ... on the others.
Pinout ftdiPinout(uint16_t product);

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
