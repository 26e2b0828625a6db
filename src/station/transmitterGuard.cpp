// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/transmitterGuard.h"

#include "radio/wiring.h"
#include "station/lastRelease.h"

#include <cstring>
#include <unistd.h>

// A plain C string, so that the signal-handler path can pass it straight to write(2) while
// releaseAtEnd streams it.
const char* const TransmitterGuard::mayStillBeKeyedText =
    "The transmitter may still be keyed: switch the radio off";

namespace {

// One write(2) of the whole text, with no stream or allocation, as a signal handler needs; a short
// or failed write is not retried.
void writeError(const char* text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

} // namespace

TransmitterGuard::TransmitterGuard(StationState& station, RadioLink& link, std::ostream& notes)
    : station_(station), link_(link), notes_(notes) {
    // From here until the destructor's clearGuard, the process's last release reaches this object.
    lastRelease::setGuard(this);
}

TransmitterGuard::~TransmitterGuard() {
    // The release runs while this guard is still registered.
    releaseAtEnd();
    lastRelease::clearGuard(this);
}

void TransmitterGuard::key(const TransmitHolder& holder,
                           const std::function<void()>& loadTransmit) {
    holder_ = holder;
    station_.transmitting = true;
    loadTransmit();
    // The flag is read again after loadTransmit, so the key line follows whatever the flag holds
    // once the load is done.
    link_.setTransmit(station_.transmitting ? 1 : 0);
}

void TransmitterGuard::handOver(const TransmitHolder& holder) {
    holder_ = holder;
}

void TransmitterGuard::release(const std::function<void()>& loadReceive) {
    holder_ = {};
    station_.transmitting = false;
    loadReceive();
    link_.setTransmit(station_.transmitting ? 1 : 0);
}

// No setTransmit here: only the flag and the holder are cleared.
void TransmitterGuard::forget() {
    holder_ = {};
    station_.transmitting = false;
}

bool TransmitterGuard::confirmRelease() {
    return link_.confirmKeyDown();
}

void TransmitterGuard::releaseAtEnd() {
    // endSaid_ keeps the warning to one, whichever caller comes here again; a confirmed release
    // says nothing at all.
    if (link_.releaseKeyAtEnd() || endSaid_) {
        return;
    }
    endSaid_ = true;
    notes_ << "zelvar: the run ends, and the radio's port cannot confirm that the transmitter is "
              "released. "
           << mayStillBeKeyedText << std::endl;
}

// Whatever the handler interrupted may be halfway through a load: the key
// line is taken down whenever it may be up, and nothing is kept.
void TransmitterGuard::releaseInSignalHandler() noexcept {
    // The handler returns at once only when the latched byte has the key bit clear and the link
    // also says the key cannot be up.
    if ((station_.portLatch & wiring::transmitKey) == 0 && !link_.keyMayBeUp()) {
        return;
    }
    switch (link_.port().releaseInSignalHandler()) {
    case Port::SignalRelease::Confirmed:
        return;
    case Port::SignalRelease::Unconfirmed:
        writeError("zelvar: ending at once: the transmitter was released, but the radio's port "
                   "did not confirm it. ");
        break;
    case Port::SignalRelease::Impossible:
        writeError("zelvar: ending at once, where the transmitter cannot be released on this "
                   "link. ");
        break;
    }
    writeError(mayStillBeKeyedText);
    writeError("\n");
}
