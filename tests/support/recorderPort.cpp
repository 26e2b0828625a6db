// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recorderPort.h"

void RecorderPort::writeData(uint8_t value) {
    accesses_.push_back({true, value});
}

uint8_t RecorderPort::readStatus() {
    uint8_t status = resting_;
    if (!script_.empty()) {
        status = script_.front();
        script_.pop_front();
    }
    accesses_.push_back({false, status});
    return status;
}

void RecorderPort::scriptStatus(std::vector<uint8_t> bytes) {
    script_.assign(bytes.begin(), bytes.end());
}

std::vector<uint8_t> RecorderPort::writes() const {
    std::vector<uint8_t> out;
    for (const Access& access : accesses_) {
        if (access.write) {
            out.push_back(access.value);
        }
    }
    return out;
}
