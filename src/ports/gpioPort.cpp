// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/gpioPort.h"

#include "ports/gpioLines.h"
#include "ports/gpioMessages.h"
#include "ports/portOpenError.h"
#include "ports/portPhrases.h"
#include "radio/systemError.h"
#include "radio/wiring.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <gpiod.h>

namespace {

const QString consumerName = QStringLiteral("zelvar");

using ChosenLines = std::array<gpiod_line*, gpioRoles.size()>;

// The lines of one request, given back when it goes.
struct Request {
    gpiod_line_bulk lines = GPIOD_LINE_BULK_INITIALIZER;
    bool held = false;
    Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() {
        if (held) {
            gpiod_line_release_bulk(&lines);
        }
    }
};

class GpioPort : public Port {
public:
    explicit GpioPort(const GpioLines& lines);

    void writeData(uint8_t value) override;
    uint8_t readStatus() override;
    // libgpiod's set-values is one ioctl on the lines' handle, which reports
    // whether the kernel took it.
    SignalRelease releaseInSignalHandler() noexcept override;
    QString description() const override { return description_; }
    Pinout pinout() const override { return pinout_; }

private:
    ChosenLines chooseLines(const GpioLines& lines);
    void request(const ChosenLines& chosen);
    Pinout pinoutOf(const GpioLines& lines, const ChosenLines& chosen) const;

    // Given back in reverse order: the lines, then the chip.
    GpioChip chip_;
    Request outputs_;
    Request busy_;
    QString chipText_;
    QString description_;
    Pinout pinout_;
};

GpioPort::GpioPort(const GpioLines& lines) {
    const QString file = gpioChipFile(lines.chip);
    if (file.isEmpty()) {
        throw PortOpenError(gpioMissingChipText(lines.chip));
    }
    chip_.reset(gpiod_chip_open(QFile::encodeName(file).constData()));
    if (!chip_) {
        throw PortOpenError(gpioChipOpenFailureText(lines.chip, file, errno));
    }
    chipText_ = gpioChipText(chip_.get());

    const ChosenLines chosen = chooseLines(lines);
    request(chosen);

    QStringList offsets;
    for (const GpioRole& role : gpioRoles) {
        offsets << QString::number(lines.*role.offset);
    }
    description_ = QStringLiteral("%1 lines %2").arg(chipText_, offsets.join(QLatin1Char(',')));
    pinout_ = pinoutOf(lines, chosen);
}

ChosenLines GpioPort::chooseLines(const GpioLines& lines) {
    const unsigned count = gpiod_chip_num_lines(chip_.get());
    if (std::any_of(gpioRoles.begin(), gpioRoles.end(),
                    [&](const GpioRole& role) { return lines.*role.offset >= count; })) {
        throw PortOpenError(gpioMissingLinesText(chip_.get(), lines));
    }
    ChosenLines chosen{};
    for (std::size_t i = 0; i < gpioRoles.size(); ++i) {
        chosen[i] = gpiod_chip_get_line(chip_.get(), lines.*gpioRoles[i].offset);
        if (chosen[i] == nullptr) {
            throw PortOpenError(
                gpioLineUnreadableText(chip_.get(), lines.*gpioRoles[i].offset, errno));
        }
    }
    return chosen;
}

void GpioPort::request(const ChosenLines& chosen) {
    QStringList used = gpioLinesInUse(chip_.get(), chosen);
    if (!used.isEmpty()) {
        throw PortOpenError(gpioLinesHeldText(chip_.get(), used));
    }
    for (std::size_t i = 0; i < gpioOutputCount; ++i) {
        gpiod_line_bulk_add(&outputs_.lines, chosen[i]);
    }
    gpiod_line_bulk_add(&busy_.lines, chosen[gpioOutputCount]);
    const std::array<int, gpioOutputCount> low{};
    int failed = 0;
    if (gpiod_line_request_bulk_output(&outputs_.lines, consumerName.toLatin1().constData(),
                                       low.data()) != 0) {
        failed = errno;
    } else {
        outputs_.held = true;
        if (gpiod_line_request_bulk_input(&busy_.lines, consumerName.toLatin1().constData()) != 0) {
            failed = errno;
        } else {
            busy_.held = true;
        }
    }
    if (failed == 0) {
        return;
    }
    // Taken meanwhile by another program: say by whom.
    used = gpioLinesInUse(chip_.get(), chosen);
    if (failed == EBUSY && !used.isEmpty()) {
        throw PortOpenError(gpioLinesTakenText(used));
    }
    throw PortOpenError(gpioRequestFailedText(chip_.get(), failed));
}

// Each line by the name the chip gives it, where it gives one.
Pinout GpioPort::pinoutOf(const GpioLines& lines, const ChosenLines& chosen) const {
    const QString chipName = QString::fromLocal8Bit(gpiod_chip_name(chip_.get()));
    auto pinoutLine = [&](std::size_t i) {
        const char* name = gpiod_line_name(chosen[i]);
        const QString offset = QString::number(lines.*gpioRoles[i].offset);
        return Pinout::Line{name != nullptr ? QString::fromLocal8Bit(name)
                                            : QStringLiteral("%1 line %2").arg(chipName, offset),
                            offset};
    };
    QStringList outputs;
    for (std::size_t i = 0; i < gpioOutputCount; ++i) {
        outputs << QString::number(lines.*gpioRoles[i].offset);
    }
    return Pinout{pinoutLine(0),
                  pinoutLine(1),
                  pinoutLine(2),
                  pinoutLine(3),
                  pinoutLine(4),
                  QStringLiteral("line "),
                  QStringLiteral("lines "),
                  QStringLiteral("lines ") + listed(outputs) + QStringLiteral(" of ") + chipName,
                  QStringLiteral("a ground pin of the header")};
}

void GpioPort::writeData(uint8_t value) {
    std::array<int, gpioOutputCount> levels{};
    for (std::size_t i = 0; i < gpioOutputCount; ++i) {
        levels[i] = (value & gpioRoles[i].bit) != 0 ? 1 : 0;
    }
    if (gpiod_line_set_value_bulk(&outputs_.lines, levels.data()) != 0) {
        throw PortFailure(
            QStringLiteral("unable to set the lines of %1: %2").arg(chipText_, systemError(errno)));
    }
}

Port::SignalRelease GpioPort::releaseInSignalHandler() noexcept {
    std::array<int, gpioOutputCount> low{};
    return gpiod_line_set_value_bulk(&outputs_.lines, low.data()) == 0 ? SignalRelease::Confirmed
                                                                       : SignalRelease::Unconfirmed;
}

uint8_t GpioPort::readStatus() {
    const int level = gpiod_line_get_value(gpiod_line_bulk_get_line(&busy_.lines, 0));
    if (level < 0) {
        throw PortFailure(QStringLiteral("unable to read the busy line of %1: %2")
                              .arg(chipText_, systemError(errno)));
    }
    // As pin 11 of the parallel port through its inverting status bit: a
    // low busy line is a set bit 7.
    return level == 0 ? wiring::statusBusy : 0x00;
}

} // namespace

std::unique_ptr<Port> openGpioPort(const QString& name) {
    return std::make_unique<GpioPort>(parseGpioPortName(name));
}
