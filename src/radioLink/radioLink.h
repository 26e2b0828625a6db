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
};

// The port lines and the synthesizer loader. Every byte goes through the
// station's PortLatch to the backend.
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

private:
    void latch(uint8_t value);

    StationState& station_;
    PortBackend& port_;
    LoaderHooks* hooks_ = nullptr;
};
