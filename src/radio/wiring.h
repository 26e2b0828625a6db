// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// How the transceiver is wired to the first parallel port. This is the only
// place that names the lines; everything else uses these constants.
//
//   register       bit  pin  line
//   data   0x378   0    2    synthesizer frame: high in the idle bytes, low while bits are clocked
//   data   0x378   1    3    synthesizer clock: raised and lowered once per bit
//   data   0x378   2    4    synthesizer data, inverted: low for a 1 bit, high for a 0 bit
//   data   0x378   4    6    transmit key: high while the transmitter is keyed
//   data   0x378   3,5-7     not connected, always written as 0
//   status 0x379   7    11   busy: set while the channel is occupied (the port inverts pin 11)
namespace wiring {
constexpr uint16_t dataRegister = 0x378;
constexpr uint16_t statusRegister = 0x379;

constexpr uint8_t frame = 1u << 0;
constexpr uint8_t clock = 1u << 1;
constexpr uint8_t dataInverted = 1u << 2;
constexpr uint8_t transmitKey = 1u << 4;

constexpr uint8_t statusBusy = 1u << 7;

// The DB-25 pins of those lines (data bit n is pin n + 2; ground is 18 to 25).
constexpr int framePin = 2;
constexpr int clockPin = 3;
constexpr int dataPin = 4;
constexpr int transmitKeyPin = 6;
constexpr int busyPin = 11;
} // namespace wiring
