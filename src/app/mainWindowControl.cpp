#include "app/mainWindowControl.h"

#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"

const QString MainWindowControl::lostPortText =
    QStringLiteral("the radio's port is lost: restart ZELVAR");

MainWindowControl::MainWindowControl(MainWindow& window, StationState& station, RadioLink& link)
    : window_(window), station_(station), link_(link) {}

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

void MainWindowControl::pressPushToTalk() {
    needRadio();
    window_.onPushToTalkPressed();
    needRadio();
}

void MainWindowControl::releasePushToTalk() {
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
