// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The radio's synthesizer and its band, as the loader, the simulated radio
// and everything that checks a frequency know them (kHz).
namespace synthesizer {
constexpr int32_t bandLowKhz = 26000; // both ends accepted, on the channel frequency
constexpr int32_t bandHighKhz = 28000;
constexpr int32_t stepKhz = 5;              // the finest step the synthesizer takes
constexpr int32_t receiveOffsetKhz = 10700; // the 10.7 MHz intermediate frequency
constexpr int32_t nUnitKhz = 50;            // what one count of N is worth; A counts steps

// The serial word: 12 bits of N (50 kHz units), 7 bits of A (5 kHz units),
// a closing 1 bit; each bit five port writes, five idle bytes either side.
constexpr int nBits = 12;
constexpr int aBits = 7;
constexpr int wordBits = nBits + aBits + 1;
constexpr int idleBytes = 5;
constexpr int bytesPerBit = 5;
constexpr std::size_t loadBytes = 2 * idleBytes + wordBits * bytesPerBit; // 110

constexpr bool inBand(int64_t khz) {
    return khz >= bandLowKhz && khz <= bandHighKhz;
}

// The synthesizer frequency for a channel frequency: 10.7 MHz below it while
// receiving, the channel itself while transmitting.
constexpr int32_t synthesizerKhz(int32_t channelKhz, bool transmitting) {
    return transmitting ? channelKhz : channelKhz - receiveOffsetKhz;
}

// The bytes of one load for the synthesizer frequency f: five idle bytes;
// the 12 bits of N = f div 50 and the 7 bits of A = (f mod 50) div 5, each
// least significant first, and a closing 1 bit, each bit five writes (data
// set with the clock low twice, clock high twice, clock low again; the data
// line is inverted); five idle bytes.
std::array<uint8_t, loadBytes> loadSequence(int32_t synthesizerKhz);
} // namespace synthesizer
