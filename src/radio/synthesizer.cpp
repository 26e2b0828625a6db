// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/synthesizer.h"

#include "radio/wiring.h"

namespace synthesizer {

std::array<uint8_t, loadBytes> loadSequence(int32_t synthesizerKhz) {
    std::array<uint8_t, loadBytes> bytes{};
    std::size_t at = 0;
    auto put = [&bytes, &at](uint8_t value) { bytes[at++] = value; };
    auto clockBit = [&put](bool one) {
        const uint8_t data = one ? 0x00 : wiring::dataInverted;
        put(data);
        put(data);
        put(data | wiring::clock);
        put(data | wiring::clock);
        put(data);
    };
    auto clockField = [&clockBit](int32_t field, int bits) {
        for (int i = 0; i < bits; ++i) {
            clockBit((field & 1) != 0);
            field /= 2;
        }
    };
    for (int i = 0; i < idleBytes; ++i) {
        put(wiring::frame);
    }
    clockField(synthesizerKhz / nUnitKhz, nBits);
    clockField((synthesizerKhz % nUnitKhz) / stepKhz, aBits);
    clockBit(true);
    for (int i = 0; i < idleBytes; ++i) {
        put(wiring::frame);
    }
    return bytes;
}

} // namespace synthesizer
