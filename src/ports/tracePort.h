// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include "ports/traceWriter.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

// Wraps any port and writes every access to a file as it happens, so the
// file is whole up to the last access however the program ends. The bytes
// go out on a thread of their own (TraceWriter): a pipe that is read slowly
// or not at all never holds up the radio.
//
// A name ending in ".vcd" gives a Value Change Dump with one 1-bit wire per
// line (frame, clock, data as on the wire, i.e. inverted, txkey, busy) that
// waveform viewers and sigrok read; time counts accesses, 1 ns each.
// Any other name gives a text log, one line per access:
//   <ns since start> W|R <byte in two hex digits>
//
// Opening the file fails with PortOpenError. A write that fails later, or a
// reader that falls behind, is reported once on the warning stream and ends
// the trace; the port itself keeps working.
class TracePort : public Port {
public:
    TracePort(std::unique_ptr<Port> inner, const QString& path, std::ostream& warnings = std::cerr);
    ~TracePort() override;

    TracePort(const TracePort&) = delete;
    TracePort& operator=(const TracePort&) = delete;

    void writeData(uint8_t value) override;
    void beginBatch() override { inner_->beginBatch(); }
    void endBatch() override { inner_->endBatch(); }
    uint8_t readStatus() override;
    // Straight to the port: a signal handler can write no trace.
    SignalRelease releaseInSignalHandler() noexcept override {
        return inner_->releaseInSignalHandler();
    }
    QString description() const override;
    Pinout pinout() const override { return inner_->pinout(); }
    bool isSimulation() const override { return inner_->isSimulation(); }

private:
    void logText(char kind, uint8_t value);
    void logWave(std::optional<uint8_t> data, std::optional<bool> busy);
    // Hands one access's record on; one refused ends the trace, a dump then
    // on a bare timestamp at time endTime.
    void record(std::string_view text, uint64_t endTime);
    void closeTrace(uint64_t endTime);

    std::unique_ptr<Port> inner_;
    QString path_;
    bool wave_ = false;
    std::chrono::steady_clock::time_point start_;
    TraceWriter writer_;

    // The value change dump: the time of the next access and what each wire
    // shows now (-1 while unknown).
    uint64_t accesses_ = 0;
    int frame_ = -1;
    int clock_ = -1;
    int data_ = -1;
    int txKey_ = -1;
    int busy_ = -1;
};
