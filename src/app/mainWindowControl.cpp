#include "app/mainWindowControl.h"

#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"

MainWindowControl::MainWindowControl(MainWindow& window, StationState& station, RadioLink& link)
    : window_(window), station_(station), link_(link) {}

int32_t MainWindowControl::receiveKhz() const {
    return window_.tuning().receiveKhz;
}

int32_t MainWindowControl::transmitKhz() const {
    return window_.tuning().transmitKhz;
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

void MainWindowControl::pressPushToTalk() {
    window_.onPushToTalkPressed();
}

void MainWindowControl::releasePushToTalk() {
    window_.onPushToTalkReleased();
}

bool MainWindowControl::busy() {
    return link_.busy();
}
