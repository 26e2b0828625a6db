// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/radioLink.h"

#include "radio/synthesizer.h"
#include "radio/wiring.h"

#include <cstdio>

RadioLink::RadioLink(StationState& station, Port& port) : station_(station), port_(port) {}

void RadioLink::writePort(uint8_t value) {
    if (failed_) {
        return;
    }
    try {
        output(value);
    } catch (const PortFailure& failure) {
        portFailed(failure.text());
    }
}

void RadioLink::output(uint8_t value) {
    if ((value & wiring::transmitKey) != 0) {
        keyMayBeUp_ = true;
    }
    port_.writeData(value);
    written_ = value;
}

bool RadioLink::busy() {
    if (failed_) {
        return false;
    }
    try {
        const bool channelBusy = (port_.readStatus() & wiring::statusBusy) != 0;
        // The port answers: every write before this one reached the lines.
        keyMayBeUp_ = (written_ & wiring::transmitKey) != 0;
        return channelBusy;
    } catch (const PortFailure& failure) {
        portFailed(failure.text());
        return false;
    }
}

void RadioLink::portFailed(const QString& why) {
    failed_ = true;
    station_.transmitting = false;
    QString message = QStringLiteral("The radio cannot be driven any more: %1").arg(why);
    if ((written_ & wiring::transmitKey) != 0 || keyMayBeUp_) {
        try {
            port_.writeData(0x00);
            written_ = 0x00;
            keyMayBeUp_ = false;
            message += QStringLiteral(". The transmitter was released");
        } catch (const PortFailure&) {
            message += QStringLiteral(". The transmitter may still be keyed: switch the radio off");
        }
    }
    message += QStringLiteral(". Check the port and its cable, then restart ZELVAR");
    std::fprintf(stderr, "zelvar: %s\n", qPrintable(message));
    if (hooks_ != nullptr) {
        hooks_->portFailed(message);
    }
}

bool RadioLink::keyMayBeUp() const {
    return (written_ & wiring::transmitKey) != 0 || keyMayBeUp_;
}

bool RadioLink::confirmKeyDown() {
    if (keyMayBeUp() && !failed_) {
        busy();
    }
    return !keyMayBeUp();
}

bool RadioLink::releaseKeyAtEnd() {
    hooks_ = nullptr;
    if ((station_.portLatch & wiring::transmitKey) != 0) {
        setTransmit(0);
    }
    return confirmKeyDown();
}

void RadioLink::setTransmit(uint8_t flag) {
    latch(flag == 1 ? wiring::transmitKey : 0x00);
}

void RadioLink::latch(uint8_t value) {
    station_.portLatch = value;
    writePort(station_.portLatch);
}

void RadioLink::loadSynthesizer(int32_t khz) {
    if (hooks_ != nullptr) {
        hooks_->setPollTimerEnabled(false);
    }
    if (!synthesizer::inBand(khz)) {
        if (hooks_ != nullptr) {
            hooks_->showOnDisplay(QStringLiteral("-ERROR- "));
        }
    } else {
        if (hooks_ != nullptr) {
            hooks_->showOnDisplay(station_.displayText);
        }
        const int32_t f = synthesizer::synthesizerKhz(khz, station_.transmitting);
        // One uninterrupted batch of writes, which a link may send in one go; a
        // failing port ends it at once.
        try {
            if (!failed_) {
                port_.beginBatch();
            }
            for (const uint8_t value : synthesizer::loadSequence(f)) {
                station_.portLatch = value;
                if (!failed_) {
                    output(station_.portLatch);
                }
            }
            if (!failed_) {
                port_.endBatch();
            }
        } catch (const PortFailure& failure) {
            portFailed(failure.text());
        }
    }
    if (hooks_ != nullptr) {
        hooks_->setPollTimerEnabled(true);
    }
}
