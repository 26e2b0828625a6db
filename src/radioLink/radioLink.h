#pragma once

#include "portBackend.h"
#include "stationState.h"

#include <QString>
#include <cstdint>

// The loader's two ways into the main window: the display label and the
// poll timer.
class LoaderHooks {
public:
    virtual ~LoaderHooks() = default;
    virtual void showDisplay(const QString& text) = 0;
    virtual void setPollTimerEnabled(bool enabled) = 0;
    // The port stopped working; called once, with what to tell the operator.
    virtual void portFailed(const QString& message) { Q_UNUSED(message); }
};

// The port lines and the synthesizer loader. Every byte goes through the
// station's PortLatch to the backend. A port that fails is said so once,
// the transmitter released if the port still takes that, and left alone
// from then on: loads and polls go on without it.
class RadioLink {
public:
    RadioLink(StationState& station, PortBackend& port);

    // The main window connects its hooks once it exists; until then loads
    // still reach the port but show nothing.
    void setHooks(LoaderHooks* hooks) { hooks_ = hooks; }

    void PortWrite(uint8_t value);
    uint8_t PortBusy();
    void SetTransmit(uint8_t flag);
    void LoadSynth(int32_t freq);

    PortBackend& port() { return port_; }
    // True once the port has failed: from then on nothing reaches it.
    bool portHasFailed() const { return failed_; }

private:
    void latch(uint8_t value);
    void output(uint8_t value); // throws PortFailure
    void portFailed(const QString& why);

    StationState& station_;
    PortBackend& port_;
    LoaderHooks* hooks_ = nullptr;
    bool failed_ = false;
    uint8_t written_ = 0x00; // the last byte the port took
};
