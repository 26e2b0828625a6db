#pragma once

#include <cstddef>
#include <cstdint>

// The radio's synthesizer and its band, as the loader, the simulated radio
// and everything that checks a frequency know them (kHz).
namespace Synthesizer {
constexpr int32_t BandLowKhz = 26000; // both ends accepted, on the channel frequency
constexpr int32_t BandHighKhz = 28000;
constexpr int32_t StepKhz = 5;              // the finest step the synthesizer takes
constexpr int32_t ReceiveOffsetKhz = 10700; // the 10.7 MHz intermediate frequency

// The serial word: 12 bits of N (50 kHz units), 7 bits of A (5 kHz units),
// a closing 1 bit; each bit five port writes, five idle bytes either side.
constexpr int NBits = 12;
constexpr int ABits = 7;
constexpr int WordBits = NBits + ABits + 1;
constexpr int IdleBytes = 5;
constexpr int BytesPerBit = 5;
constexpr std::size_t LoadBytes = 2 * IdleBytes + WordBits * BytesPerBit; // 110

constexpr bool InBand(int64_t khz) {
    return khz >= BandLowKhz && khz <= BandHighKhz;
}
} // namespace Synthesizer
