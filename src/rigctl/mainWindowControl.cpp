#include "mainWindowControl.h"

#include "radioLink/radioLink.h"
#include "radioLink/stationState.h"
#include "radioUnit/radioUnit.h"

MainWindowControl::MainWindowControl(TForm1& form, StationState& station, RadioLink& link)
    : form_(form), station_(station), link_(link) {}

int32_t MainWindowControl::receiveKhz() const {
    return form_.CurRx;
}

int32_t MainWindowControl::transmitKhz() const {
    return form_.CurTx;
}

bool MainWindowControl::transmitting() const {
    return station_.TxOn;
}

bool MainWindowControl::vfoMode() const {
    return form_.SpeedButton5->isDown();
}

int MainWindowControl::currentChannel() const {
    return form_.lastChannel();
}

int32_t MainWindowControl::vfoLowKhz() const {
    return station_.FreqMin;
}

int32_t MainWindowControl::vfoHighKhz() const {
    return station_.FreqMax;
}

void MainWindowControl::clickVfo() {
    form_.SpeedButton5->click();
}

void MainWindowControl::clickChannel(int channel) {
    if (SpeedButton* button = form_.channelButton(channel)) {
        button->click();
    }
}

void MainWindowControl::setSliderPosition(int32_t position) {
    form_.TrackBar1->setPosition(position);
}

// The mouse handlers: the press and the release do the same for every
// mouse button and key.
void MainWindowControl::pressPushToTalk() {
    form_.Button1MouseDown();
}

void MainWindowControl::releasePushToTalk() {
    form_.Button1MouseUp();
}

bool MainWindowControl::busy() {
    return link_.PortBusy() != 0;
}
