// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <vector>

// A model of the transceiver for running without one. It listens to the
// data-register writes as the synthesizer, the transmit key and the busy
// output would, and says on a stream what it is doing, one line per change:
//   radio: receiving 27200 kHz
//   radio: receiving 37900 kHz (the transmit word for 27200 kHz, with the key low: ...)
//   radio: transmitting 27200 kHz
//   radio: word ignored: 13 bits clocked, a word has 20
//
// The synthesizer shifts in the (inverted) data line on each rising clock
// edge while the frame line is low, and takes the word on the frame line's
// rising edge when exactly 20 bits came and the closing bit is 1:
// 12 bits of N, 7 bits of A, least significant first, then the closing bit;
// it then runs at N * 50 + A * 5 kHz. The transmitter is keyed while bit 4
// is high. The receiver listens 10700 kHz above the synthesizer; the busy
// bit (status bit 7) is set while that channel is one of the busy ones and
// the transmitter is not keyed.
class SimulatedRadio : public Port {
public:
    explicit SimulatedRadio(std::vector<int32_t> busyChannels = {},
                            std::ostream& report = std::cerr);

    void writeData(uint8_t value) override;
    uint8_t readStatus() override;
    QString description() const override;
    bool isSimulation() const override { return true; }
    // Why the simulation runs, when it was not asked for ("no parallel port found").
    void setReason(const QString& reason) { reason_ = reason; }
    // For the wiring check: also says every new level of the data lines it
    // listens to, "radio: lines: frame high (pin 2), clock low (pin 3), ...".
    void setWiringCheck(bool on) { wiringCheck_ = on; }

private:
    void frameClosed();
    void reportIfChanged();
    void reportLevels(uint8_t value);

    std::vector<int32_t> busy_;
    std::ostream& report_;
    QString reason_;
    bool wiringCheck_ = false;

    std::optional<uint8_t> lines_; // the data register as last written
    uint32_t shift_ = 0;
    int bitCount_ = 0;

    std::optional<int32_t> synthesizer_;
    bool keyed_ = false;

    // What was last reported, to say only what changed; at first the radio
    // receives on a synthesizer nobody has loaded.
    std::optional<int32_t> reportedSynthesizer_;
    bool reportedKeyed_ = false;
};
