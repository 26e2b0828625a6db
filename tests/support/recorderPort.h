// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <cstdint>
#include <deque>
#include <vector>

// A port for tests: keeps every access in order and answers status reads
// from a script, then with a resting value.
class RecorderPort : public Port {
public:
    struct Access {
        bool write;    // true: a data write, false: a status read
        uint8_t value; // the byte written or the status returned
        bool operator==(const Access&) const = default;
    };

    void writeData(uint8_t value) override;
    uint8_t readStatus() override;
    QString description() const override { return QStringLiteral("recorder"); }

    // Status bytes returned by the next reads, in order.
    void scriptStatus(std::vector<uint8_t> bytes);
    // Returned once the script is used up (0x00 at first).
    void setRestingStatus(uint8_t status) { resting_ = status; }

    const std::vector<Access>& accesses() const { return accesses_; }
    std::vector<uint8_t> writes() const;
    void clear() { accesses_.clear(); }

private:
    std::vector<Access> accesses_;
    std::deque<uint8_t> script_;
    uint8_t resting_ = 0x00;
};
