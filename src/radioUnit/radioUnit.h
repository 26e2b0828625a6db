#pragma once

#include "pushToTalkButton.h"
#include "radioLink/radioLink.h"
#include "radioLink/stationState.h"
#include "speedButton.h"
#include "stationLabel.h"
#include "trackBar.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>

class HelpViewer;

// The main window: the frequency display, the tuning slider, the eight
// channel buttons with VFO and SCAN, the receive/transmit and busy
// indicators, OFF, HELP and PUSH TO TALK, and the 200 ms poll timer.
//
// The slider tunes in both modes: with VFO down it runs over the band in
// 5 kHz steps, with one of M1 .. M8 down it picks the channel.
class TForm1 : public QWidget, public LoaderHooks {
    Q_OBJECT
public:
    TForm1(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent = nullptr);
    ~TForm1() override;

    // The two dialogs the display opens (VFO mode: band limits; memory mode: channels).
    void setDialogs(QWidget* form2, QWidget* form3);

    // The loader's hooks.
    void showDisplay(const QString& text) override;
    void setPollTimerEnabled(bool enabled) override;
    void portFailed(const QString& message) override;

    // Event handlers.
    void TrackBar1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton8Click();
    void SpeedButton12Click();
    void SpeedButton11Click();
    void SpeedButton10Click();
    void SpeedButton5Click();
    void Label1Click();
    void SpeedButton7Click();
    void SpeedButton6Click();
    void Timer1Timer();
    void Button1MouseDown();
    void Button1KeyPress();
    void Button1MouseUp();
    void Button1KeyUp();

    // The speed button of memory channel 1 .. 8.
    SpeedButton* channelButton(int channel) const;

    // Tuning: the last VFO position (kHz div 5, 0 until the first poll tick
    // sets the VFO up) and the current receive and transmit frequencies.
    int32_t VfoPos = 0;
    int32_t CurRx = 0;
    int32_t CurTx = 0;

    // The memory channel the slider last selected (1 until one is): the
    // current channel in memory mode, the one memory mode returns to from VFO.
    int lastChannel() const { return lastChannel_; }

private:
    SpeedButtonGroup group1_{false};
    SpeedButtonGroup group2_{true};

public:
    SpeedButton* SpeedButton1;  // M1
    SpeedButton* SpeedButton2;  // M2
    SpeedButton* SpeedButton3;  // M3
    SpeedButton* SpeedButton4;  // M4
    SpeedButton* SpeedButton8;  // M5
    SpeedButton* SpeedButton12; // M6
    SpeedButton* SpeedButton11; // M7
    SpeedButton* SpeedButton10; // M8
    SpeedButton* SpeedButton5;  // VFO
    SpeedButton* SpeedButton9;  // SCAN
    StationLabel* Label2;       // RX- / TX-
    StationLabel* Label3;       // BUSY
    StationLabel* Label1;       // frequency or channel name
    SpeedButton* SpeedButton6;  // OFF
    SpeedButton* SpeedButton7;  // HELP
    TrackBar* TrackBar1;
    PushToTalkButton* Button1;
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectChannel(int channel);
    void talkPress();
    void talkRelease();

    StationState& station_;
    RadioLink& link_;
    HelpViewer& help_;
    QWidget* form2_ = nullptr;
    QWidget* form3_ = nullptr;
    int lastChannel_ = 1;
};

// At the end of the run, once the windows are gone: a transmitter still keyed
// by the last byte written is released, so that no run leaves the radio on
// the air. Any other port state is left as it is.
void ReleaseTransmitterAtExit(const StationState& station, RadioLink& link);
