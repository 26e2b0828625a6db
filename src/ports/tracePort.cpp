// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/tracePort.h"

#include "ports/portOpenError.h"
#include "radio/systemError.h"
#include "radio/wiring.h"

#include <QFile>
#include <cerrno>
#include <cinttypes>
#include <cstring>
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
    : inner_(std::move(inner)), path_(path), warnings_(warnings), wave_(endsWithVcd(path)),
      start_(std::chrono::steady_clock::now()) {
    file_.reset(std::fopen(QFile::encodeName(path).constData(), "w"));
    if (file_ == nullptr) {
        throw PortOpenError(
            QStringLiteral("cannot open the trace file %1: %2").arg(path, systemError(errno)));
    }
    if (wave_) {
        const bool ok = std::fputs(waveHeader, file_.get()) >= 0 && std::fflush(file_.get()) == 0;
        if (!ok) {
            throw PortOpenError(
                QStringLiteral("cannot write the trace file %1: %2").arg(path, systemError(errno)));
        }
    }
}

TracePort::~TracePort() {
    if (file_ != nullptr && wave_) {
        // A last bare timestamp gives the final levels their length.
        finish(std::fprintf(file_.get(), "#%" PRIu64 "\n", accesses_) >= 0);
    }
}

QString TracePort::description() const {
    return QStringLiteral("%1, traced to %2").arg(inner_->description(), path_);
}

void TracePort::writeData(uint8_t value) {
    inner_->writeData(value);
    if (file_ == nullptr) {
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
    if (file_ != nullptr) {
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
    finish(std::fprintf(file_.get(), "%lld %c %02X\n", ns, kind, value) >= 0);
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
    finish(std::fprintf(file_.get(), "#%" PRIu64 "\n%s", now, changes) >= 0);
}

void TracePort::finish(bool ok) {
    if (ok && std::fflush(file_.get()) == 0) {
        return;
    }
    const int error = errno;
    warnings_ << "zelvar: warning: tracing stopped, cannot write " << path_.toStdString() << ": "
              << std::strerror(error) << '\n';
    warnings_.flush();
    file_.reset();
}
