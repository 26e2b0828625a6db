// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstdint>

// What the radio tells a client about itself: the block Hamlib's NET client
// reads when it opens the radio ("\dump_state"), and the same for people
// ("\dump_caps").
namespace capabilities {

// The band "F" takes now, in kHz.
struct Band {
    int32_t lowKhz;
    int32_t highKhz;
};

QByteArray stateBlock(const Band& band);
QByteArray text(const Band& band);
// The one filter, as "\dump_caps" and "\get_modes" list it.
QByteArray bandwidths();

} // namespace capabilities
