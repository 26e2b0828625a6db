// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/transmitterGuard.h"

#include "radio/wiring.h"

TransmitterGuard::TransmitterGuard(StationState& station, RadioLink& link)
    : station_(station), link_(link) {}

TransmitterGuard::~TransmitterGuard() {
    releaseAtEnd();
}

void TransmitterGuard::key(const TransmitHolder& holder,
                           const std::function<void()>& loadTransmit) {
    holder_ = holder;
    station_.transmitting = true;
    loadTransmit();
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

void TransmitterGuard::forget() {
    holder_ = {};
    station_.transmitting = false;
}

void TransmitterGuard::releaseAtEnd() {
    if ((station_.portLatch & wiring::transmitKey) != 0) {
        link_.setTransmit(0);
    }
}
