// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "widgets/speedButton.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class Announcer;
class HelpViewer;
class IndicatorLabel;
class PushToTalkButton;
class QTimer;
class Slider;

// The tuning variables: the last VFO position (kHz div 5; 0 until the first
// poll tick sets the VFO up) and the receive and transmit frequencies of the
// current channel or VFO setting (kHz).
struct Tuning {
    int32_t vfoStep = 0;
    int32_t receiveKhz = 0;
    int32_t transmitKhz = 0;
};

// Who keyed the transmitter: the operator's PUSH TO TALK, or a remote
// client (rigctl "T 1"). Losing the keyboard releases only the first.
enum class KeyOwner { None, PushToTalk, Remote };

// The main window: the frequency display, the tuning slider, the eight
// channel buttons with VFO and SCAN, the receive/transmit and busy
// indicators, OFF, HELP and PUSH TO TALK, and the 200 ms poll timer.
//
// The slider tunes in both modes: with VFO down it runs over the band in
// 5 kHz steps, with one of M1 .. M8 down it picks the channel.
class MainWindow : public QWidget, public LoaderHooks {
    Q_OBJECT
public:
    MainWindow(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The two dialogs the display opens (VFO mode: band limits; memory mode: channels).
    void setDialogs(QWidget* bandDialog, QWidget* channelDialog);
    // What builds them (and sets them) when the display is clicked before
    // they are there.
    void setDialogMaker(std::function<void()> makeDialogs);

    // The loader's hooks.
    void showOnDisplay(const QString& text) override;
    void setPollTimerEnabled(bool enabled) override;
    void portFailed(const QString& message) override;

    // What the controls and the timer run.
    void onTuningChanged();
    void onChannelClicked(int channel);
    void onVfoClicked();
    void onDisplayClicked();
    void onHelpClicked();
    void onOffClicked();
    void onPoll();
    void onPushToTalkPressed(KeyOwner owner = KeyOwner::PushToTalk);
    // Releases the transmitter, whoever keyed it.
    void onPushToTalkReleased();
    KeyOwner keyOwner() const { return keyOwner_; }

    // The operator's own actions, for callers outside the window: a click on
    // VFO or a channel button (the group first, then its handler), the VFO
    // slider moved to khz, PUSH TO TALK pressed and released.
    void clickVfo();
    void clickChannel(int channel);
    void tuneVfo(int32_t khz);

    const Tuning& tuning() const { return tuning_; }
    bool vfoMode() const;
    // The memory channel the slider last selected (1 until one is): the
    // current channel in memory mode, the one memory mode returns to from VFO.
    int currentChannel() const { return currentChannel_; }
    // The slider whose range the band limits set.
    Slider& tuningSlider() { return *tuningSlider_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseOnLostKeyboard();
    void selectChannelRange();
    void selectVfoRange();
    void showReceiving();
    void showNotBusy();
    void describeControls();
    void name(QWidget* control, const QString& name);
    void announce(QWidget* control, const QString& name, QWidget* speaker = nullptr);
    void announceScan();
    void describeDisplay();

    StationState& station_;
    RadioLink& link_;
    HelpViewer& help_;
    QWidget* bandDialog_ = nullptr;
    QWidget* channelDialog_ = nullptr;
    std::function<void()> makeDialogs_;
    Tuning tuning_;
    int currentChannel_ = 1;
    bool closing_ = false;
    KeyOwner keyOwner_ = KeyOwner::None;

    SpeedButtonGroup modeGroup_{false}; // M1 .. M8 and VFO: exactly one is down
    SpeedButtonGroup scanGroup_{true};  // SCAN alone, may be up
    std::array<SpeedButton*, channelCount> channelButtons_{}; // M1 .. M8
    SpeedButton* vfoButton_ = nullptr;
    SpeedButton* scanButton_ = nullptr;
    SpeedButton* offButton_ = nullptr;
    SpeedButton* helpButton_ = nullptr;
    IndicatorLabel* transmitIndicator_ = nullptr; // RX- / TX-
    IndicatorLabel* busyIndicator_ = nullptr;
    IndicatorLabel* frequencyDisplay_ = nullptr; // the frequency or the channel's name
    Slider* tuningSlider_ = nullptr;
    PushToTalkButton* pushToTalk_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    Announcer* announcer_ = nullptr;
};
