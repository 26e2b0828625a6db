#include "app/mainWindowControl.h"

#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "radio/tuning.h"
#include "widgets/errorBox.h"

MainWindowControl::MainWindowControl(MainWindow& window, StationState& station, RadioLink& link,
                                     int transmitLimitSeconds, std::ostream& notes)
    : window_(window), station_(station), link_(link), transmitLimitSeconds_(transmitLimitSeconds),
      notes_(notes) {
    transmitLimit_.setSingleShot(true);
    transmitLimit_.setInterval(transmitLimitSeconds * 1000);
    transmitLimit_.callOnTimeout([this] { onTransmitLimit(); });
}

int32_t MainWindowControl::receiveKhz() const {
    return window_.tuning().receiveKhz;
}

int32_t MainWindowControl::transmitKhz() const {
    return window_.tuning().transmitKhz;
}

int32_t MainWindowControl::vfoKhz() const {
    return tuning::khzOfVfoStep(window_.tuning().vfoStep);
}

int32_t MainWindowControl::channelReceiveKhz(int channel) const {
    return station_.channels[channel].receiveKhz;
}

bool MainWindowControl::transmitting() const {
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
    window_.clickVfo();
}

void MainWindowControl::selectChannel(int channel) {
    window_.clickChannel(channel);
}

void MainWindowControl::tuneVfo(int32_t khz) {
    window_.tuneVfo(khz);
}

// Every "T 1" starts the limit again: a client that says so again is still there.
void MainWindowControl::keyTransmitter() {
    window_.onPushToTalkPressed(KeyOwner::Remote);
    if (transmitLimitSeconds_ > 0) {
        transmitLimit_.start();
    }
}

void MainWindowControl::releaseTransmitter() {
    transmitLimit_.stop();
    window_.onPushToTalkReleased();
}

bool MainWindowControl::busy() {
    return link_.busy();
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
