// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a synthesizer load back from the bytes written to the port, with
// no help from the loader: five idle bytes, twenty clocked bits of five
// bytes each, five idle bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct LoadedWord {
    int n;
    int a;
    int closing;
};

// The 110 bytes from first on, or nothing when they are not one load.
inline std::optional<LoadedWord> decodeLoadAt(const std::vector<uint8_t>& bytes,
                                              std::size_t first) {
    const std::vector<uint8_t> one = {0x00, 0x00, 0x02, 0x02, 0x00};
    const std::vector<uint8_t> zero = {0x04, 0x04, 0x06, 0x06, 0x04};
    if (first + 110 > bytes.size()) {
        return std::nullopt;
    }
    const auto load = bytes.begin() + static_cast<std::ptrdiff_t>(first);
    for (int i = 0; i < 5; ++i) {
        if (load[i] != 0x01 || load[105 + i] != 0x01) {
            return std::nullopt;
        }
    }
    uint32_t word = 0;
    for (int bit = 0; bit < 20; ++bit) {
        const auto group = load + 5 + 5 * bit;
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

// The bytes of exactly one load.
inline std::optional<LoadedWord> decodeLoad(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != 110) {
        return std::nullopt;
    }
    return decodeLoadAt(bytes, 0);
}
