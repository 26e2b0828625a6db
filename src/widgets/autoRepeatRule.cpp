// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/autoRepeatRule.h"

bool AutoRepeatRule::acceptPress(uint32_t key, uint32_t time) {
    const auto released = releasedAt_.find(key);
    if (released != releasedAt_.end()) {
        const bool leftover = time != 0 && released->second == time;
        releasedAt_.erase(released);
        if (leftover) {
            releaseSeen_.insert(key);
            return false;
        }
    }
    releaseSeen_.erase(key);
    return true;
}

bool AutoRepeatRule::acceptRelease(uint32_t key, uint32_t time, bool markedRepeat,
                                   std::optional<bool> stillDown) {
    if (markedRepeat || stillDown.value_or(false)) {
        return false;
    }
    if (releaseSeen_.erase(key) != 0) {
        return false;
    }
    // Only the server's word makes a leftover press possible to recognise.
    if (stillDown.has_value()) {
        releasedAt_[key] = time;
    }
    return true;
}
