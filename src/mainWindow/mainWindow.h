// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/channels.h"
#include "station/stationView.h"
#include "widgets/speedButton.h"

#include <QWidget>
#include <array>
#include <functional>

class Announcer;
class Announcer;
class HelpViewer;
class IndicatorLabel;
class PushToTalkButton;
class Slider;
class StationCore;

// The main window: the frequency display, the tuning slider, the eight
// channel buttons with VFO and SCAN, the receive/transmit and busy
// indicators, OFF, HELP and PUSH TO TALK. A view of the station core: it
// hands the controls' events to the core and shows what the core says.
class MainWindow : public QWidget, public StationView {
    Q_OBJECT
public:
    MainWindow(StationCore& core, HelpViewer& help, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The two dialogs the display opens (VFO mode: band limits; memory mode: channels).
    void setDialogs(QWidget* bandDialog, QWidget* channelDialog);
    // What builds them (and sets them) when the display is clicked before
    // they are there.
    void setDialogMaker(std::function<void()> makeDialogs);

    // What the station core shows.
    void showDisplay(const QString& text) override;
    void showModeButton(int selection) override;
    void showTransmitting(bool transmitting) override;
    void showBusy(bool busy) override;
    void showScanning(bool scanning) override;
    void showTuned() override;
    void showPortLost(const QString& message) override;

    // What the window's own controls run.
    void onDisplayClicked();
    void onHelpClicked();
    void onOffClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void nameControlsForScreenReaders();
    void addFunctionKeys();
    void connectControls();
    SpeedButton* addSpeedButton(const QString& caption, const QString& name,
                                SpeedButtonGroup* group, QRect place);
    IndicatorLabel* addIndicator(const QFont& font, Qt::Alignment alignment, const QString& name,
                                 QRect place);
    // The name a control's accessible has, changed with what it shows.
    void name(QWidget* control, const QString& name);
    // The same, and the change spoken: by speaker where another control says
    // it better (a focused slider speaks its own value).
    void announce(QWidget* control, const QString& name, QWidget* speaker = nullptr);
    void describeDisplay();

    StationCore& core_;
    HelpViewer& help_;
    QWidget* bandDialog_ = nullptr;
    QWidget* channelDialog_ = nullptr;
    std::function<void()> makeDialogs_;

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
    Announcer* announcer_ = nullptr;
    bool scanningSaid_ = false;
};
