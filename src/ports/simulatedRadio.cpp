// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/simulatedRadio.h"

#include "radio/synthesizer.h"
#include "radio/wiring.h"

#include <QStringList>
#include <algorithm>
#include <utility>

using synthesizer::aBits;
using synthesizer::nBits;
using synthesizer::receiveOffsetKhz;
using synthesizer::wordBits;

SimulatedRadio::SimulatedRadio(std::vector<int32_t> busyChannels, std::ostream& report)
    : busy_(std::move(busyChannels)), report_(report) {}

QString SimulatedRadio::description() const {
    QStringList notes;
    if (!reason_.isEmpty()) {
        notes << reason_;
    }
    if (!busy_.empty()) {
        QStringList channels;
        for (const int32_t channel : busy_) {
            channels << QString::number(channel);
        }
        notes << QStringLiteral("busy channels: %1 kHz").arg(channels.join(QStringLiteral(", ")));
    }
    const QString text = QStringLiteral("the simulated radio");
    return notes.isEmpty() ? text
                           : QStringLiteral("%1 (%2)").arg(text, notes.join(QStringLiteral("; ")));
}

void SimulatedRadio::writeData(uint8_t value) {
    if (wiringCheck_ && lines_ != value) {
        reportLevels(value);
    }
    const bool frame = (value & wiring::frame) != 0;
    const bool clock = (value & wiring::clock) != 0;
    // The very first write only sets the levels: nothing is known of the
    // lines before it, so it makes no edge.
    if (lines_.has_value()) {
        const bool wasFrame = (*lines_ & wiring::frame) != 0;
        const bool wasClock = (*lines_ & wiring::clock) != 0;
        if (wasFrame && !frame) {
            shift_ = 0;
            bitCount_ = 0;
        }
        if (!frame && clock && !wasClock) {
            const bool one = (value & wiring::dataInverted) == 0;
            if (bitCount_ < wordBits && one) {
                shift_ |= 1u << bitCount_;
            }
            ++bitCount_;
        }
        if (!wasFrame && frame) {
            frameClosed();
        }
    }
    lines_ = value;
    keyed_ = (value & wiring::transmitKey) != 0;
    reportIfChanged();
}

void SimulatedRadio::frameClosed() {
    // A frame with no clock at all carries no word (the frame line is also
    // low while the transmitter is keyed).
    if (bitCount_ == 0) {
        return;
    }
    const bool closingBit = (shift_ >> (wordBits - 1)) & 1u;
    if (bitCount_ != wordBits) {
        report_ << "radio: word ignored: " << bitCount_ << " bits clocked, a word has " << wordBits
                << '\n';
    } else if (!closingBit) {
        report_ << "radio: word ignored: its closing bit is 0\n";
    } else {
        const uint32_t n = shift_ & ((1u << nBits) - 1);
        const uint32_t a = (shift_ >> nBits) & ((1u << aBits) - 1);
        synthesizer_ = static_cast<int32_t>(n * synthesizer::nUnitKhz + a * synthesizer::stepKhz);
    }
    report_.flush();
    bitCount_ = 0;
    shift_ = 0;
}

uint8_t SimulatedRadio::readStatus() {
    if (keyed_ || !synthesizer_.has_value()) {
        return 0x00;
    }
    const int32_t channel = *synthesizer_ + receiveOffsetKhz;
    const bool busy = std::find(busy_.begin(), busy_.end(), channel) != busy_.end();
    return busy ? wiring::statusBusy : 0x00;
}

void SimulatedRadio::reportLevels(uint8_t value) {
    auto level = [value](uint8_t line) { return (value & line) != 0 ? "high" : "low"; };
    report_ << "radio: lines: frame " << level(wiring::frame) << " (pin " << wiring::framePin
            << "), clock " << level(wiring::clock) << " (pin " << wiring::clockPin << "), data "
            << level(wiring::dataInverted) << " (pin " << wiring::dataPin << "), transmit key "
            << level(wiring::transmitKey) << " (pin " << wiring::transmitKeyPin << ")\n";
    report_.flush();
}

void SimulatedRadio::reportIfChanged() {
    if (reportedKeyed_ == keyed_ && reportedSynthesizer_ == synthesizer_) {
        return;
    }
    const char* doing = keyed_ ? "transmitting" : "receiving";
    if (!synthesizer_.has_value()) {
        report_ << "radio: " << doing << ", synthesizer not loaded yet\n";
    } else if (keyed_) {
        report_ << "radio: transmitting " << *synthesizer_ << " kHz\n";
    } else {
        report_ << "radio: receiving " << *synthesizer_ + receiveOffsetKhz << " kHz";
        // The loader sends the transmit word before it raises the key, and
        // drops the key before it sends the receive word: between the two the
        // receiver listens 10700 kHz above the channel. Said as what it is,
        // so that it does not read as a fault.
        if (synthesizer::inBand(*synthesizer_)) {
            report_ << " (the transmit word for " << *synthesizer_
                    << " kHz, with the key low: so for a moment before and after every "
                       "transmission)";
        }
        report_ << '\n';
    }
    report_.flush();
    reportedKeyed_ = keyed_;
    reportedSynthesizer_ = synthesizer_;
}
