// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

// An integer value as the settings file and the channel fields hold it:
// optional leading spaces, then either an optional sign and decimal digits
// within the signed 32-bit range, or a hexadecimal prefix ("$", "x", "X",
// "0x", "0X", no sign before it) and one to eight hexadecimal digits taken as
// a 32-bit two's-complement value. Anything else is not an integer.
std::optional<int32_t> parseInteger(QStringView text);

// The value of text, or fallback when it is not an integer.
int32_t toInteger(QStringView text, int32_t fallback);
