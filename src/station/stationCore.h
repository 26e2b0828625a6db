// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "station/radioControl.h"
#include "station/sliderModel.h"
#include "station/transmitterGuard.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <iostream>
#include <ostream>

class StationView;

// The tuning variables: the last VFO step (kHz div 5; 0 until the first poll
// tick sets the VFO up) and the receive and transmit frequencies of the
// current channel or VFO setting (kHz).
struct Tuning {
    int32_t vfoStep = 0;
    int32_t receiveKhz = 0;
    int32_t transmitKhz = 0;
};

// The radio's operating state, without any widget: the mode (the VFO, or
// one of the eight channels), the VFO step, the current channel, SCAN, the
// tuning range the slider shows, the receive and transmit frequencies, the
// transmitter and its holder, BUSY and the 200 ms poll. The operator's
// actions come from the window, the clients' through RadioControl; both end
// in the same rules, and the core tells its view what to show.
//
// The tuning range follows the slider's rules (SliderModel): in VFO mode it
// runs over the band in 5 kHz steps, in memory mode over the channels
// 1 .. 8. Each of its change events tunes, so every consequence of the order
// in which the handlers set the range and the position comes from those
// rules: a channel from the VFO loads channel 8 first, the VFO from memory
// mode returns to the last VFO step, and so on.
//
// Once the port is lost, what a client asks of the radio (the frequencies,
// the transmitter, the busy line, tuning, VFO and channel selection) throws
// PortFailure with lostPortText; the mode, the channel number and the band
// limits, which are the program's own, still answer.
class StationCore : public QObject, public LoaderHooks, public RadioControl {
    Q_OBJECT
public:
    static const QString lostPortText;
    // What the VFO's selection is called where 1 .. 8 are the channels'.
    static constexpr int vfoSelected = 0;

    StationCore(StationState& station, RadioLink& link, QObject* parent = nullptr);
    ~StationCore() override;
    StationCore(const StationCore&) = delete;
    StationCore& operator=(const StationCore&) = delete;

    void setView(StationView* view) { view_ = view; }
    // Where the text of an error raised by a timer's work goes (the program
    // shows it in its error box; by default it goes to the note stream).
    void setErrorHandler(std::function<void(const QString&)> handler);
    // A transmitter a client keyed is released after seconds (0: never)
    // without a release, with the reason on notes.
    void setRemoteTransmitLimit(int seconds, std::ostream& notes = std::cerr);
    // The run starts: the poll timer counts from now.
    void start();
    // The run is ending: from now on only the run's end releases the
    // transmitter, not the windows going away.
    void beginShutdown() { shuttingDown_ = true; }

    // The operator's actions, as the window's controls make them.
    void onChannelClicked(int channel);
    void onVfoClicked();
    void onScanClicked();
    void onPoll();
    void onPushToTalkPressed(const TransmitHolder& holder);
    // Any release on PUSH TO TALK releases the transmitter, whoever keyed it.
    void onPushToTalkReleased();
    // The window lost the keyboard (to a dialog, a box, another program):
    // the operator's key or button can no longer release, so this does.
    void onKeyboardLost();
    // The keyboard focus left PUSH TO TALK within the window (an arrow key,
    // a click on the slider): a key holding it can no longer release, so
    // this does. A mouse button keeps its pointer grab and its release.
    void onPushToTalkFocusLost();
    // The band-limits dialog's OK: the new limits, applied to the tuning
    // range at once, in whatever mode.
    void onBandLimitsApplied(int32_t lowKhz, int32_t highKhz);
    // OFF: the VFO's frequency becomes the start-up frequency and the
    // settings are saved. Throws what the save throws.
    void saveSettingsAtOff();

    // What the station holds.
    SliderModel& tuningRange() { return tuningRange_; }
    const SliderModel& tuningRange() const { return tuningRange_; }
    const Tuning& tuning() const { return tuning_; }
    // 0 (vfoSelected) or the channel whose button is down.
    int modeSelection() const { return modeSelection_; }
    bool scanning() const { return scanning_; }
    const TransmitterGuard& transmitter() const { return transmitter_; }
    TransmitterGuard& transmitter() { return transmitter_; }
    bool portLost() const { return link_.portHasFailed(); }
    // The simulated radio, not a radio on a port.
    bool drivesSimulation() const { return link_.port().isSimulation(); }
    const StationState& station() const { return station_; }

    // The loader's hooks.
    void showOnDisplay(const QString& text) override;
    void setPollTimerEnabled(bool enabled) override;
    void portFailed(const QString& message) override;

    // Remote control.
    int32_t receiveKhz() const override;
    int32_t transmitKhz() const override;
    int32_t vfoKhz() const override;
    int32_t channelReceiveKhz(int channel) const override;
    bool transmitting() const override;
    bool vfoMode() const override { return modeSelection_ == vfoSelected; }
    // The memory channel the tuning range last selected (1 until one is):
    // the current channel in memory mode, the one memory mode returns to.
    int currentChannel() const override { return currentChannel_; }
    int32_t bandLowKhz() const override { return station_.bandLowKhz; }
    int32_t bandHighKhz() const override { return station_.bandHighKhz; }
    void selectVfo() override;
    void selectChannel(int channel) override;
    void tuneVfo(int32_t khz) override;
    void keyTransmitter() override;
    void releaseTransmitter() override;
    bool busy() override;

private:
    void onTuningChanged();
    void tuneVfoStep();
    void tuneChannel();
    void selectVfoRange();
    void selectChannelRange();
    void selectMode(int selection);
    void stopScan();
    void showNotBusy();
    void onRemoteTransmitLimit();
    void needRadio() const;
    void runGuarded(const std::function<void()>& work);

    StationState& station_;
    RadioLink& link_;
    TransmitterGuard transmitter_;
    StationView* view_ = nullptr;
    SliderModel tuningRange_;
    Tuning tuning_;
    int modeSelection_ = vfoSelected;
    int currentChannel_ = 1;
    bool scanning_ = false;
    bool shuttingDown_ = false;
    QTimer pollTimer_;
    QTimer remoteTransmitLimit_;
    int remoteTransmitLimitSeconds_ = 0;
    std::ostream* notes_ = &std::cerr;
    std::function<void(const QString&)> errorHandler_;
};
