// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/stationCore.h"

#include "radio/tuning.h"
#include "settings/stationSettings.h"
#include "station/stationView.h"

#include <exception>

namespace {
constexpr int pollMs = 200;
} // namespace

const QString StationCore::lostPortText =
    QStringLiteral("the radio's port is lost: restart ZELVAR");

StationCore::StationCore(StationState& station, RadioLink& link, QObject* parent)
    : QObject(parent), station_(station), link_(link), transmitter_(station, link),
      errorHandler_([this](const QString& text) {
          *notes_ << "zelvar: " << text.toStdString() << std::endl;
      }) {
    // The slider the window shows: the whole band window until the first
    // poll tick narrows it.
    tuningRange_.setMinimum(0);
    tuningRange_.setMaximum(5600);
    tuningRange_.setPosition(0);
    tuningRange_.setLineStep(1);
    tuningRange_.setPageStep(2);
    tuningRange_.setOnChange([this] { onTuningChanged(); });

    // A child, so that it can be found by its name.
    pollTimer_.setObjectName(QStringLiteral("pollTimer"));
    pollTimer_.setParent(this);
    pollTimer_.setInterval(pollMs);
    connect(&pollTimer_, &QTimer::timeout, this, [this] { runGuarded([this] { onPoll(); }); });
    remoteTransmitLimit_.setSingleShot(true);
    connect(&remoteTransmitLimit_, &QTimer::timeout, this,
            [this] { runGuarded([this] { onRemoteTransmitLimit(); }); });
    link_.setHooks(this);
}

StationCore::~StationCore() {
    link_.setHooks(nullptr);
}

void StationCore::setErrorHandler(std::function<void(const QString&)> handler) {
    errorHandler_ = std::move(handler);
}

void StationCore::setRemoteTransmitLimit(int seconds, std::ostream& notes) {
    remoteTransmitLimitSeconds_ = seconds;
    notes_ = &notes;
    remoteTransmitLimit_.setInterval(seconds * 1000);
}

void StationCore::start() {
    pollTimer_.start();
}

void StationCore::runGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& error) {
        errorHandler_(QString::fromUtf8(error.what()));
    } catch (...) {
        errorHandler_(QStringLiteral("Unknown error"));
    }
}

// The loader's hooks.

void StationCore::showOnDisplay(const QString& text) {
    if (view_ != nullptr) {
        view_->showDisplay(text);
    }
}

// Enabling a running timer leaves its period alone; disabling and enabling
// again starts a new one. A lost port is not polled any more.
void StationCore::setPollTimerEnabled(bool enabled) {
    if (link_.portHasFailed() || !enabled) {
        pollTimer_.stop();
    } else if (!pollTimer_.isActive()) {
        pollTimer_.start();
    }
}

// The radio may be on the air with nobody able to tell: the station stops
// claiming anything of it and the view says why.
void StationCore::portFailed(const QString& message) {
    pollTimer_.stop();
    transmitter_.forget();
    if (view_ != nullptr) {
        view_->showTransmitting(false);
        view_->showBusy(false);
        view_->showPortLost(message);
    }
}

// Tuning: the tuning range's change event, the only place the station tunes
// apart from push-to-talk.

void StationCore::selectVfoRange() {
    tuningRange_.setMinimum(tuning::vfoStepOf(station_.bandLowKhz));
    tuningRange_.setMaximum(tuning::vfoStepOf(station_.bandHighKhz));
}

void StationCore::selectChannelRange() {
    tuningRange_.setMinimum(tuning::firstChannel);
    tuningRange_.setMaximum(tuning::lastChannel);
}

void StationCore::selectMode(int selection) {
    modeSelection_ = selection;
    if (view_ != nullptr) {
        view_->showModeButton(selection);
    }
}

void StationCore::onTuningChanged() {
    if (vfoMode()) {
        tuneVfoStep();
    } else {
        tuneChannel();
    }
}

void StationCore::tuneVfoStep() {
    // Narrowing the range may move the position and run this again, nested,
    // before the steps below.
    selectVfoRange();
    const int32_t step = tuningRange_.position();
    const int32_t khz = tuning::khzOfVfoStep(step);
    station_.displayText = QString::number(khz);
    tuning_ = {step, khz, khz};
    if (view_ != nullptr) {
        view_->showTuned();
    }
    link_.loadSynthesizer(khz);
}

void StationCore::tuneChannel() {
    selectChannelRange();
    const int k = tuningRange_.position();
    if (k >= tuning::firstChannel && k <= tuning::lastChannel) {
        selectMode(k);
        currentChannel_ = k;
        const Channel& channel = station_.channels[k];
        station_.displayText = channel.name;
        tuning_.receiveKhz = channel.receiveKhz;
        tuning_.transmitKhz = channel.transmitKhz;
    }
    if (view_ != nullptr) {
        view_->showTuned();
    }
    showOnDisplay(station_.displayText);
    link_.loadSynthesizer(tuning_.receiveKhz);
}

// A click puts the clicked button down first, and only then runs its
// handler, which sets the range and then the position.
void StationCore::onChannelClicked(int channel) {
    if (channel < tuning::firstChannel || channel > tuning::lastChannel) {
        return;
    }
    selectMode(channel);
    selectChannelRange();
    tuningRange_.setPosition(channel);
}

void StationCore::onVfoClicked() {
    selectMode(vfoSelected);
    selectVfoRange();
    tuningRange_.setPosition(tuning_.vfoStep);
}

void StationCore::onScanClicked() {
    scanning_ = !scanning_;
    if (view_ != nullptr) {
        view_->showScanning(scanning_);
    }
}

void StationCore::stopScan() {
    if (scanning_) {
        scanning_ = false;
        if (view_ != nullptr) {
            view_->showScanning(false);
        }
    }
}

void StationCore::onBandLimitsApplied(int32_t lowKhz, int32_t highKhz) {
    station_.bandHighKhz = highKhz;
    station_.bandLowKhz = lowKhz;
    tuningRange_.setMinimum(tuning::vfoStepOf(station_.bandLowKhz));
    tuningRange_.setMaximum(tuning::vfoStepOf(station_.bandHighKhz));
}

void StationCore::saveSettingsAtOff() {
    const int32_t startKhz = tuning::khzOfVfoStep(tuning_.vfoStep);
    station_.startKhz = startKhz;
    saveSettings(station_, startKhz);
}

// The poll: the first tick sets the VFO up, every tick shows BUSY, and
// while the channel is free the scan takes its step.

void StationCore::showNotBusy() {
    if (view_ != nullptr) {
        view_->showBusy(false);
    }
}

void StationCore::onPoll() {
    if (tuning_.vfoStep == 0) {
        // The first tick sets the VFO up on the start-up frequency.
        tuning_.vfoStep = tuning::vfoStepOf(station_.startKhz);
        tuningRange_.setPosition(tuning::vfoStepOf(station_.startKhz));
        // "RX-" from now on; a transmitter keyed meanwhile keeps its "TX-".
        if (view_ != nullptr && !transmitter_.keyed()) {
            view_->showTransmitting(false);
        }
    }
    if (link_.busy()) {
        if (view_ != nullptr) {
            view_->showBusy(true);
        }
        return;
    }
    showNotBusy();
    if (scanning_) {
        if (tuningRange_.position() == tuningRange_.maximum()) {
            tuningRange_.setPosition(tuningRange_.minimum());
        } else {
            tuningRange_.setPosition(tuningRange_.position() + 1);
        }
    }
}

// Push-to-talk.

void StationCore::onPushToTalkPressed(const TransmitHolder& holder) {
    if (link_.portHasFailed()) {
        return; // nothing can key the radio, and the station does not pretend
    }
    // A client keying a transmitter already on takes it over as it is.
    if (holder.kind == TransmitHolder::Kind::RemoteClient && transmitter_.keyed()) {
        transmitter_.handOver(holder);
        return;
    }
    // A press stops the scan for good; the view hears of the transmitter
    // first, which matters more.
    transmitter_.key(holder, [this] {
        if (view_ != nullptr) {
            view_->showTransmitting(true);
        }
        stopScan();
        link_.loadSynthesizer(tuning_.transmitKhz);
    });
    setPollTimerEnabled(false);
    showNotBusy();
}

void StationCore::onPushToTalkReleased() {
    transmitter_.release([this] {
        if (view_ != nullptr) {
            view_->showTransmitting(false);
        }
        link_.loadSynthesizer(tuning_.receiveKhz);
    });
    setPollTimerEnabled(true);
}

// A key or a mouse button holding PUSH TO TALK sends its release to
// whichever window has the keyboard or the pointer grab when it is let go.
// Losing them while transmitting therefore counts as the release, or
// nothing would unkey. A transmitter a client keyed is that client's to
// release.
void StationCore::onKeyboardLost() {
    if (transmitter_.keyed() && transmitter_.holder().isOperator() && !shuttingDown_) {
        onPushToTalkReleased();
    }
}

// The key's release goes where the focus went, which is no release; and
// the slider's loads would otherwise go out on the transmit frequency with
// the key line dropped and the flag still up.
void StationCore::onPushToTalkFocusLost() {
    if (transmitter_.keyed() && transmitter_.holder().kind == TransmitHolder::Kind::Key &&
        !shuttingDown_) {
        onPushToTalkReleased();
    }
}

// Remote control: every action is one the operator could take.

void StationCore::needRadio() const {
    if (link_.portHasFailed()) {
        throw PortFailure(lostPortText);
    }
}

int32_t StationCore::receiveKhz() const {
    needRadio();
    return tuning_.receiveKhz;
}

int32_t StationCore::transmitKhz() const {
    needRadio();
    return tuning_.transmitKhz;
}

int32_t StationCore::vfoKhz() const {
    needRadio();
    return tuning::khzOfVfoStep(tuning_.vfoStep);
}

int32_t StationCore::channelReceiveKhz(int channel) const {
    needRadio();
    return station_.channels[channel].receiveKhz;
}

bool StationCore::transmitting() const {
    needRadio();
    return transmitter_.keyed();
}

void StationCore::selectVfo() {
    needRadio();
    onVfoClicked();
    needRadio();
}

void StationCore::selectChannel(int channel) {
    needRadio();
    onChannelClicked(channel);
    needRadio();
}

void StationCore::tuneVfo(int32_t khz) {
    needRadio();
    tuningRange_.setPosition(tuning::vfoStepOf(khz));
    needRadio();
}

// Every "T 1" starts the limit again: a client that says so again is still there.
void StationCore::keyTransmitter() {
    needRadio();
    onPushToTalkPressed(TransmitHolder::remoteClient());
    needRadio();
    if (remoteTransmitLimitSeconds_ > 0) {
        remoteTransmitLimit_.start();
    }
}

// A parallel port takes a write without a word when it is gone: the
// release counts once a status read has answered after it.
void StationCore::releaseTransmitter() {
    remoteTransmitLimit_.stop();
    needRadio();
    onPushToTalkReleased();
    transmitter_.confirmRelease();
    needRadio();
}

bool StationCore::busy() {
    needRadio();
    const bool channelBusy = link_.busy();
    needRadio(); // the read itself may be what found the port gone
    return channelBusy;
}

// Only a key still held remotely: once the operator's PUSH TO TALK has
// taken it over, or anything released it, the limit has nothing to do.
void StationCore::onRemoteTransmitLimit() {
    if (transmitter_.holder().kind != TransmitHolder::Kind::RemoteClient || !transmitter_.keyed()) {
        return;
    }
    *notes_ << "zelvar: rigctl: transmitter released after " << remoteTransmitLimitSeconds_
            << " s of remote keying without \"T 0\" (the limit is --tx-timeout=SECONDS)"
            << std::endl;
    onPushToTalkReleased();
}
