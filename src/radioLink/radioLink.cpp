#include "radioLink.h"

#include "synthesizer.h"
#include "wiring.h"

#include <array>
#include <cstdio>

namespace {
constexpr uint8_t Idle = Wiring::Frame;

// The bytes of one load for the synthesizer frequency f: five idle bytes;
// the 12 bits of N = f div 50 and the 7 bits of A = (f mod 50) div 5, each
// least significant first, and a closing 1 bit, each bit five writes (data
// set with the clock low twice, clock high twice, clock low again; the data
// line is inverted); five idle bytes.
std::array<uint8_t, Synthesizer::LoadBytes> LoadBytes(int32_t f) {
    using namespace Synthesizer;
    std::array<uint8_t, Synthesizer::LoadBytes> bytes{};
    std::size_t at = 0;
    auto put = [&bytes, &at](uint8_t value) { bytes[at++] = value; };
    auto clockBit = [&put](bool one) {
        const uint8_t data = one ? 0x00 : Wiring::DataInverted;
        put(data);
        put(data);
        put(data | Wiring::Clock);
        put(data | Wiring::Clock);
        put(data);
    };
    auto clockField = [&clockBit](int32_t field, int bits) {
        for (int i = 0; i < bits; ++i) {
            clockBit((field & 1) != 0);
            field /= 2;
        }
    };
    for (int i = 0; i < IdleBytes; ++i) {
        put(Idle);
    }
    clockField(f / 50, NBits);
    clockField((f % 50) / 5, ABits);
    clockBit(true);
    for (int i = 0; i < IdleBytes; ++i) {
        put(Idle);
    }
    return bytes;
}
} // namespace

RadioLink::RadioLink(StationState& station, PortBackend& port) : station_(station), port_(port) {}

void RadioLink::PortWrite(uint8_t value) {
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
    port_.writeData(value);
    written_ = value;
}

uint8_t RadioLink::PortBusy() {
    if (failed_) {
        return 0;
    }
    try {
        return port_.readStatus() > 0x7F ? 1 : 0;
    } catch (const PortFailure& failure) {
        portFailed(failure.text());
        return 0;
    }
}

void RadioLink::portFailed(const QString& why) {
    failed_ = true;
    QString message = QStringLiteral("The radio cannot be driven any more: %1").arg(why);
    if ((written_ & Wiring::TransmitKey) != 0) {
        try {
            port_.writeData(0x00);
            written_ = 0x00;
            message += QStringLiteral(". The transmitter was released");
        } catch (const PortFailure&) {
            message += QStringLiteral(". The transmitter may still be keyed: switch the radio off");
        }
    }
    std::fprintf(stderr, "zelvar: %s\n", qPrintable(message));
    if (hooks_ != nullptr) {
        hooks_->portFailed(message);
    }
}

void RadioLink::SetTransmit(uint8_t flag) {
    latch(flag == 1 ? Wiring::TransmitKey : 0x00);
}

void RadioLink::latch(uint8_t value) {
    station_.PortLatch = value;
    PortWrite(station_.PortLatch);
}

void RadioLink::LoadSynth(int32_t freq) {
    if (hooks_ != nullptr) {
        hooks_->setPollTimerEnabled(false);
    }
    if (!Synthesizer::InBand(freq)) {
        if (hooks_ != nullptr) {
            hooks_->showDisplay(QStringLiteral("-ERROR- "));
        }
    } else {
        if (hooks_ != nullptr) {
            hooks_->showDisplay(station_.CurName);
        }
        const int32_t f = station_.TxOn ? freq : freq - Synthesizer::ReceiveOffsetKhz;
        // One uninterrupted run of writes: a failing port ends it at once.
        try {
            for (const uint8_t value : LoadBytes(f)) {
                station_.PortLatch = value;
                if (!failed_) {
                    output(station_.PortLatch);
                }
            }
        } catch (const PortFailure& failure) {
            portFailed(failure.text());
        }
    }
    if (hooks_ != nullptr) {
        hooks_->setPollTimerEnabled(true);
    }
}
