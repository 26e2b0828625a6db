// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/channels.h"
#include "radio/synthesizer.h"

#include <cstdint>

// How the tuning slider's positions map to the radio: in VFO mode a position
// is a count of 5 kHz steps (div truncates toward zero, so a frequency off the
// raster falls to the step below it); in memory mode it is a channel number.
namespace tuning {
constexpr int32_t vfoStepOf(int32_t khz) {
    return khz / synthesizer::stepKhz;
}
constexpr int32_t khzOfVfoStep(int32_t step) {
    return step * synthesizer::stepKhz;
}

constexpr int firstChannel = 1;
constexpr int lastChannel = channelCount;
} // namespace tuning
