// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/port.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

// Wraps any port and writes every access to a file as it happens, so the
// file is whole up to the last access however the program ends.
//
// A name ending in ".vcd" gives a Value Change Dump with one 1-bit wire per
// line (frame, clock, data as on the wire, i.e. inverted, txkey, busy) that
// waveform viewers and sigrok read; time counts accesses, 1 ns each.
// Any other name gives a text log, one line per access:
//   <ns since start> W|R <byte in two hex digits>
//
// Opening the file fails with PortOpenError. A write that fails later is
// reported once on the warning stream and ends the trace; the port itself
// keeps working.
class TracePort : public Port {
public:
    TracePort(std::unique_ptr<Port> inner, const QString& path, std::ostream& warnings = std::cerr);
    ~TracePort() override;

    TracePort(const TracePort&) = delete;
    TracePort& operator=(const TracePort&) = delete;

    void writeData(uint8_t value) override;
    void beginRun() override { inner_->beginRun(); }
    void endRun() override { inner_->endRun(); }
    uint8_t readStatus() override;
    QString description() const override;
    Pinout pinout() const override { return inner_->pinout(); }
    bool isSimulation() const override { return inner_->isSimulation(); }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void logText(char kind, uint8_t value);
    void logWave(std::optional<uint8_t> data, std::optional<bool> busy);
    void finish(bool ok);

    std::unique_ptr<Port> inner_;
    QString path_;
    std::ostream& warnings_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    bool wave_ = false;
    std::chrono::steady_clock::time_point start_;

    // The value change dump: the time of the next access and what each wire
    // shows now (-1 while unknown).
    uint64_t accesses_ = 0;
    int frame_ = -1;
    int clock_ = -1;
    int data_ = -1;
    int txKey_ = -1;
    int busy_ = -1;
};
