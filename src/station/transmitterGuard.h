// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/radioLink.h"
#include "radio/stationState.h"

#include <functional>
#include <iostream>
#include <ostream>

// Who holds the transmitter keyed: a key on PUSH TO TALK (and which one), a
// mouse button on it (and which one), or a remote client.
struct TransmitHolder {
    enum class Kind { Nobody, Key, MouseButton, RemoteClient };

    static TransmitHolder key(int keyCode) { return {Kind::Key, keyCode}; }
    static TransmitHolder mouseButton(int button) { return {Kind::MouseButton, button}; }
    static TransmitHolder remoteClient() { return {Kind::RemoteClient, 0}; }

    // The operator's own hand on PUSH TO TALK, whose release reaches the
    // window that has the keyboard or the pointer.
    bool isOperator() const { return kind == Kind::Key || kind == Kind::MouseButton; }
    bool operator==(const TransmitHolder&) const = default;

    Kind kind = Kind::Nobody;
    int code = 0; // the key's code, or the mouse button
};

// The one way the transmitter is keyed and released. It keeps the transmit
// flag and its holder, and it is the one place that releases when the run
// ends: whatever ends it, a key line still up by the last byte written goes
// down before the program is gone. While it lives it is the process's last
// release (lastRelease.h): on exit() from anywhere, on _exit() from a
// library, and from the handlers of the signals that end the process.
class TransmitterGuard {
public:
    // notes: where the end of a run whose release could not be confirmed is said.
    TransmitterGuard(StationState& station, RadioLink& link, std::ostream& notes = std::cerr);
    ~TransmitterGuard();
    TransmitterGuard(const TransmitterGuard&) = delete;
    TransmitterGuard& operator=(const TransmitterGuard&) = delete;

    // The transmit flag: set from a key until its release, whatever the
    // loads in between did to the key line.
    bool keyed() const { return station_.transmitting; }
    const TransmitHolder& holder() const { return holder_; }

    // Keys the transmitter for holder: the flag goes up, loadTransmit loads
    // the synthesizer (now without the receive offset), then the key line
    // goes up.
    void key(const TransmitHolder& holder, const std::function<void()>& loadTransmit);
    // Hands a transmitter already keyed to holder as it is, without a load,
    // which would drop the key line for its length.
    void handOver(const TransmitHolder& holder);
    // Releases the transmitter, whoever holds it: the flag goes down,
    // loadReceive loads the synthesizer with the receive offset (its first
    // byte already drops the key line), then the key line is set down.
    void release(const std::function<void()>& loadReceive);
    // The port was lost: nobody can tell what the key line does, so nobody
    // holds the transmitter any more.
    void forget();

    // A release a client asked for: true when the port confirmed that the
    // key line is down (a status read answered after it).
    bool confirmRelease();

    // The end of the run: a key line still up by the last byte written goes
    // down, and the port is asked whether it took that. Any other port state
    // is left as it is. Where the key line may still be up (the port lost,
    // or silent after the release) the operator is told to switch the radio
    // off, once.
    void releaseAtEnd();
    // The same from a signal handler, where only the port's own system calls
    // may run; said on standard error with write(2) where it could not be
    // confirmed.
    void releaseInSignalHandler() noexcept;

    static const char* const mayStillBeKeyedText;

private:
    StationState& station_;
    RadioLink& link_;
    std::ostream& notes_;
    TransmitHolder holder_;
    bool endSaid_ = false;
};
