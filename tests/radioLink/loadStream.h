#pragma once

// Reading a synthesizer load back from the bytes written to the port, with
// no help from the loader: five idle bytes, twenty clocked bits of five
// bytes each, five idle bytes.
#include <cstdint>
#include <optional>
#include <vector>

struct LoadedWord {
    int n;
    int a;
    int closing;
};

inline std::optional<LoadedWord> DecodeLoad(const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> one = {0x00, 0x00, 0x02, 0x02, 0x00};
    const std::vector<uint8_t> zero = {0x04, 0x04, 0x06, 0x06, 0x04};
    if (bytes.size() != 110) {
        return std::nullopt;
    }
    for (int i = 0; i < 5; ++i) {
        if (bytes[i] != 0x01 || bytes[105 + i] != 0x01) {
            return std::nullopt;
        }
    }
    uint32_t word = 0;
    for (int bit = 0; bit < 20; ++bit) {
        const auto group = bytes.begin() + 5 + 5 * bit;
        const std::vector<uint8_t> five(group, group + 5);
        if (five == one) {
            word |= 1u << bit;
        } else if (five != zero) {
            return std::nullopt;
        }
    }
    return LoadedWord{static_cast<int>(word & 0xFFF), static_cast<int>((word >> 12) & 0x7F),
                      static_cast<int>(word >> 19)};
}
