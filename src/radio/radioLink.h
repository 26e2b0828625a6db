// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"
#include "radio/stationState.h"

#include <QString>
#include <cstdint>

// The loader's ways into the station core: the display and the poll timer.
class LoaderHooks {
public:
    virtual ~LoaderHooks() = default;
    virtual void showOnDisplay(const QString& text) = 0;
    virtual void setPollTimerEnabled(bool enabled) = 0;
    // The port stopped working; called once, with what to tell the operator.
    virtual void portFailed(const QString& message) { Q_UNUSED(message); }
};

// The port lines and the synthesizer loader. Every byte goes through the
// station's port latch to the port. A port that fails is said so once, the
// transmitter released if the port still takes that, and left alone from
// then on: loads and polls go on without it, and the station no longer
// counts as transmitting, since nobody can tell what the key line does.
class RadioLink {
public:
    RadioLink(StationState& station, Port& port);

    // The station core connects its hooks once it exists; until then loads
    // still reach the port but show nothing.
    void setHooks(LoaderHooks* hooks) { hooks_ = hooks; }

    void writePort(uint8_t value);
    // True while the radio says the channel is busy.
    bool busy();
    // 1 keys the transmitter; any other value releases it.
    void setTransmit(uint8_t flag);
    // Tunes the synthesizer to the channel frequency khz: 10.7 MHz below it
    // while receiving, on it while transmitting. Outside the band window the
    // display shows "-ERROR- " and the port is left alone.
    void loadSynthesizer(int32_t khz);

    // The key line may be up: the last byte the port took raised it, or one
    // since the last status read that answered did, and no write can tell
    // whether it reached the radio (see keyMayBeUp_).
    bool keyMayBeUp() const;
    // After a release: a status read, where one is needed, tells whether
    // the port still answers and so took the release. False when the key
    // line may still be up; a port found lost is said as any loss.
    bool confirmKeyDown();
    // The end of the run: the key line down when the port latch has it up,
    // then confirmed, as above, but told to no hook any more (the windows
    // may be gone, or their display). True when the key line is down.
    bool releaseKeyAtEnd();

    Port& port() { return port_; }
    // True once the port has failed: from then on nothing reaches it.
    bool portHasFailed() const { return failed_; }

private:
    void latch(uint8_t value);
    void output(uint8_t value); // throws PortFailure
    void portFailed(const QString& why);

    StationState& station_;
    Port& port_;
    LoaderHooks* hooks_ = nullptr;
    bool failed_ = false;
    uint8_t written_ = 0x00; // the last byte the port took
    // The key line may be up: it was when the port last answered a status
    // read, or it was raised since. A port may take writes without a word
    // when they fail (libieee1284 does), so until a read has answered, a
    // release may not have reached the radio.
    bool keyMayBeUp_ = false;
};
