// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainWindowControl.h"

#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "radio/tuning.h"
#include "widgets/errorBox.h"

const QString MainWindowControl::lostPortText =
    QStringLiteral("the radio's port is lost: restart ZELVAR");

MainWindowControl::MainWindowControl(MainWindow& window, StationState& station, RadioLink& link,
                                     int transmitLimitSeconds, std::ostream& notes)
    : window_(window), station_(station), link_(link), transmitLimitSeconds_(transmitLimitSeconds),
      notes_(notes) {
    transmitLimit_.setSingleShot(true);
    transmitLimit_.setInterval(transmitLimitSeconds * 1000);
    transmitLimit_.callOnTimeout([this] { onTransmitLimit(); });
}

void MainWindowControl::needRadio() const {
    if (link_.portHasFailed()) {
        throw PortFailure(lostPortText);
    }
}

int32_t MainWindowControl::receiveKhz() const {
    needRadio();
    return window_.tuning().receiveKhz;
}

int32_t MainWindowControl::transmitKhz() const {
    needRadio();
    return window_.tuning().transmitKhz;
}

int32_t MainWindowControl::vfoKhz() const {
    needRadio();
    return tuning::khzOfVfoStep(window_.tuning().vfoStep);
}

int32_t MainWindowControl::channelReceiveKhz(int channel) const {
    needRadio();
    return station_.channels[channel].receiveKhz;
}

bool MainWindowControl::transmitting() const {
    needRadio();
    return station_.transmitting;
}

bool MainWindowControl::vfoMode() const {
    return window_.vfoMode();
}

int MainWindowControl::currentChannel() const {
    return window_.currentChannel();
}

int32_t MainWindowControl::bandLowKhz() const {
    return station_.bandLowKhz;
}

int32_t MainWindowControl::bandHighKhz() const {
    return station_.bandHighKhz;
}

void MainWindowControl::selectVfo() {
    needRadio();
    window_.clickVfo();
    needRadio();
}

void MainWindowControl::selectChannel(int channel) {
    needRadio();
    window_.clickChannel(channel);
    needRadio();
}

void MainWindowControl::tuneVfo(int32_t khz) {
    needRadio();
    window_.tuneVfo(khz);
    needRadio();
}

// Every "T 1" starts the limit again: a client that says so again is still there.
void MainWindowControl::keyTransmitter() {
    needRadio();
    window_.onPushToTalkPressed(KeyOwner::Remote);
    needRadio();
    if (transmitLimitSeconds_ > 0) {
        transmitLimit_.start();
    }
}

void MainWindowControl::releaseTransmitter() {
    transmitLimit_.stop();
    needRadio();
    window_.onPushToTalkReleased();
    needRadio();
}

bool MainWindowControl::busy() {
    needRadio();
    const bool channelBusy = link_.busy();
    needRadio(); // the read itself may be what found the port gone
    return channelBusy;
}

// Only a key still held remotely: once the operator's PUSH TO TALK has
// taken it over, or anything released it, the limit has nothing to do.
void MainWindowControl::onTransmitLimit() {
    if (window_.keyOwner() != KeyOwner::Remote || !station_.transmitting) {
        return;
    }
    notes_ << "zelvar: rigctl: transmitter released after " << transmitLimitSeconds_
           << " s of remote keying without \"T 0\" (the limit is --tx-timeout=SECONDS)"
           << std::endl;
    guarded([this] { window_.onPushToTalkReleased(); });
}
