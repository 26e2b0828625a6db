// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <cstdint>
#include <memory>

// The radio on an FTDI USB adapter in asynchronous bit-bang mode, through
// libftdi1: the same lines as on the parallel port, on the adapter's pins.
// D0..D4 are outputs and the pin byte written is the data-register byte
// (D0 frame, D1 clock, D2 data inverted, D3 low, D4 transmit key); D7 is the
// busy input, busy while low. A load's writes go out as one USB transfer and
// the adapter clocks them onto the pins at its bit-bang rate. Which adapter
// it is, is ftdiAdapters.h's; what the operator is told, ftdiMessages.h's.

// True for the names that choose this link: "ftdi" and "ftdi:SERIAL".
bool isFtdiPortName(const QString& name);

// Opens and claims the adapter the name chooses; throws PortOpenError with
// the cause and the cure when it cannot.
std::unique_ptr<Port> openFtdiPort(const QString& name);

// The rate asked of libftdi (ftdi_set_baudrate, in bit-bang mode): 62500 baud
// on the chip, each pin state held 1 to 4 microseconds (see the manual, The FTDI adapter).
constexpr int ftdiBitBangRate = 15625;

// The adapter's pins in the words printed on its board: TXD, RXD ... on an
// FT232R breakout, AD0 ... on the others.
Pinout ftdiPinout(uint16_t product);
