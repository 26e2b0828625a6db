// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/tracePort.h"

#include "radio/wiring.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace {
// One printable identifier per wire, as the dump refers to them.
constexpr char frameId = '!';
constexpr char clockId = '"';
constexpr char dataId = '#';
constexpr char txKeyId = '$';
constexpr char busyId = '%';

constexpr const char* waveHeader = "$comment port trace: one time step per port access $end\n"
                                   "$timescale 1 ns $end\n"
                                   "$scope module parport $end\n"
                                   "$var wire 1 ! frame $end\n"
                                   "$var wire 1 \" clock $end\n"
                                   "$var wire 1 # data $end\n"
                                   "$var wire 1 $ txkey $end\n"
                                   "$var wire 1 % busy $end\n"
                                   "$upscope $end\n"
                                   "$enddefinitions $end\n";

bool endsWithVcd(const QString& path) {
    return path.endsWith(QStringLiteral(".vcd"), Qt::CaseInsensitive);
}
} // namespace

TracePort::TracePort(std::unique_ptr<Port> inner, const QString& path, std::ostream& warnings)
    : inner_(std::move(inner)), path_(path), wave_(endsWithVcd(path)),
      start_(std::chrono::steady_clock::now()),
      writer_(path, wave_ ? std::string_view(waveHeader) : std::string_view(), warnings) {}

TracePort::~TracePort() {
    closeTrace(accesses_);
}

QString TracePort::description() const {
    return QStringLiteral("%1, traced to %2").arg(inner_->description(), path_);
}

void TracePort::writeData(uint8_t value) {
    inner_->writeData(value);
    if (!writer_.accepting()) {
        return;
    }
    if (wave_) {
        logWave(value, std::nullopt);
    } else {
        logText('W', value);
    }
}

uint8_t TracePort::readStatus() {
    const uint8_t status = inner_->readStatus();
    if (writer_.accepting()) {
        if (wave_) {
            logWave(std::nullopt, (status & wiring::statusBusy) != 0);
        } else {
            logText('R', status);
        }
    }
    return status;
}

void TracePort::logText(char kind, uint8_t value) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start_);
    const auto ns = static_cast<long long>(elapsed.count());
    char line[40];
    const int length = std::snprintf(line, sizeof line, "%lld %c %02X\n", ns, kind, value);
    record(std::string_view(line, static_cast<std::size_t>(length)), 0);
}

void TracePort::logWave(std::optional<uint8_t> data, std::optional<bool> busy) {
    constexpr std::size_t wires = 5;
    char changes[wires * 3 + 1]; // "1!\n" for each wire that changed
    std::size_t used = 0;
    auto change = [&changes, &used](int& wire, bool level, char id) {
        const int now = level ? 1 : 0;
        if (wire != now) {
            wire = now;
            changes[used++] = level ? '1' : '0';
            changes[used++] = id;
            changes[used++] = '\n';
        }
    };
    if (data.has_value()) {
        change(frame_, (*data & wiring::frame) != 0, frameId);
        change(clock_, (*data & wiring::clock) != 0, clockId);
        change(data_, (*data & wiring::dataInverted) != 0, dataId);
        change(txKey_, (*data & wiring::transmitKey) != 0, txKeyId);
    }
    if (busy.has_value()) {
        change(busy_, *busy, busyId);
    }
    const uint64_t now = accesses_++;
    if (used == 0) {
        return;
    }
    changes[used] = '\0';
    char step[48];
    const int length = std::snprintf(step, sizeof step, "#%" PRIu64 "\n%s", now, changes);
    record(std::string_view(step, static_cast<std::size_t>(length)), now);
}

void TracePort::record(std::string_view text, uint64_t endTime) {
    if (!writer_.append(text)) {
        closeTrace(endTime);
    }
}

void TracePort::closeTrace(uint64_t endTime) {
    if (!wave_) {
        writer_.close({});
        return;
    }
    // A last bare timestamp gives the final levels their length.
    char stamp[24];
    const int length = std::snprintf(stamp, sizeof stamp, "#%" PRIu64 "\n", endTime);
    writer_.close(std::string_view(stamp, static_cast<std::size_t>(length)));
}
