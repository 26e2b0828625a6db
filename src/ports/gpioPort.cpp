// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/gpioPort.h"

#include "ports/portOpenError.h"
#include "radio/wiring.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <gpiod.h>
#include <grp.h>
#include <sys/stat.h>

namespace {

// The consumer label libgpiod records on the lines requested here; other programs' listings of
// held lines show it.
const QString consumerName = QStringLiteral("zelvar");

// The radio's lines in the order the name gives them; the first four are
// the outputs, in the order of their data-register bits below.
struct Role {
    unsigned GpioLines::*offset;
    const char* name;
    uint8_t bit; // the line's data-register bit, 0 for the busy input
};
// The order is that of the name and of the Pinout below. The first outputCount entries make up the
// output request, and the last is the busy input.
constexpr std::array<Role, 5> roles = {{
    {&GpioLines::frame, "frame", wiring::frame},
    {&GpioLines::clock, "clock", wiring::clock},
    {&GpioLines::data, "data", wiring::dataInverted},
    {&GpioLines::transmitKey, "transmit key", wiring::transmitKey},
    {&GpioLines::busy, "busy", 0},
}};
// Four: frame, clock, data and transmit key.
constexpr std::size_t outputCount = roles.size() - 1;

const QString nameForm = QStringLiteral(
    "The form is gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY: the chip (its name such as gpiochip0, its "
    "device file /dev/gpiochip0, its number 0 or its label) and the offsets on it of the "
    "synthesizer's frame, clock and data lines, the transmit key and the busy line, for example "
    "--port=gpio:gpiochip0:17,27,22,23,24. gpioinfo (Debian's gpiod package) lists the chips and "
    "their lines.");

QString refused(const QString& name, const QString& why) {
    return QStringLiteral("--port=%1 %2. %3").arg(name, why, nameForm);
}

// Deleter for Chip, so an opened chip is closed on every path, including when an exception is
// thrown.
struct ChipClose {
    void operator()(gpiod_chip* chip) const { gpiod_chip_close(chip); }
};
using Chip = std::unique_ptr<gpiod_chip, ChipClose>;

QString chipText(gpiod_chip* chip) {
    return QStringLiteral("GPIO chip %1 [%2]")
        .arg(QString::fromLocal8Bit(gpiod_chip_name(chip)),
             QString::fromLocal8Bit(gpiod_chip_label(chip)));
}

// The chips' device files, /dev/gpiochip0 first and gpiochip10 after gpiochip9.
QStringList chipFiles() {
    QStringList files;
    if (DIR* folder = ::opendir("/dev")) {
        while (const dirent* entry = ::readdir(folder)) {
            // 8 is the length of "gpiochip".
            if (std::strncmp(entry->d_name, "gpiochip", 8) == 0) {
                files << QStringLiteral("/dev/") + QString::fromLocal8Bit(entry->d_name);
            }
        }
        ::closedir(folder);
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return files;
}

// "gpiochip0 [pinctrl-bcm2835] (54 lines)" for each chip there is, as far as
// it can be opened.
QStringList chipsHere() {
    QStringList chips;
    for (const QString& file : chipFiles()) {
        // mid(5) drops "/dev/", leaving e.g. gpiochip0.
        const QString name = file.mid(5);
        Chip chip(gpiod_chip_open(QFile::encodeName(file).constData()));
        if (chip) {
            chips << QStringLiteral("%1 [%2] (%3 lines)")
                         .arg(name, QString::fromLocal8Bit(gpiod_chip_label(chip.get())))
                         .arg(gpiod_chip_num_lines(chip.get()));
        } else {
            chips << QStringLiteral("%1 (%2)").arg(name, systemError(errno));
        }
    }
    return chips;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The device file of the chip as the operator names it: a number, a path, a
// name under /dev, else the label of one of the chips; empty when none has
// that label.
QString chipFile(const QString& chip) {
    if (allDigits(chip)) {
        // A bare number such as "0" becomes /dev/gpiochip0 without any check; the later open
        // reports a failure.
        return QStringLiteral("/dev/gpiochip") + chip;
    }
    if (chip.startsWith(QLatin1Char('/'))) {
        return chip;
    }
    QString underDev = QStringLiteral("/dev/") + chip;
    struct stat status {};
    // A plain name is taken under /dev only when that file exists; other names go on to the label
    // search.
    if (!chip.contains(QLatin1Char('/')) &&
        ::stat(QFile::encodeName(underDev).constData(), &status) == 0) {
        return underDev;
    }
    // The first chip whose label matches wins; chips that cannot be opened are skipped.
    for (const QString& file : chipFiles()) {
        Chip opened(gpiod_chip_open(QFile::encodeName(file).constData()));
        if (opened && QString::fromLocal8Bit(gpiod_chip_label(opened.get())) == chip) {
            return file;
        }
    }
    return {};
}

QString missingChipText(const QString& chip) {
    const QStringList chips = chipsHere();
    if (chips.isEmpty()) {
        return QStringLiteral("no GPIO chip %1: there is none on this machine (no "
                              "/dev/gpiochipN). A GPIO header shows up as /dev/gpiochipN once "
                              "the board's GPIO driver is loaded; %2. %3")
            .arg(chip, simulatedRadioHint(), portAccessHint());
    }
    return QStringLiteral("no GPIO chip %1; the chips here: %2. Name one of them by its name, "
                          "device file, number or label. %3")
        .arg(chip, listed(chips), portAccessHint());
}

// "crw-rw----".
QString modeText(mode_t mode) {
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : QStringLiteral("-");
    const char* letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit) {
        // 0400 is the owner's read bit; shifting it right by 0 to 8 walks through the nine
        // permission bits in "rwxrwxrwx" order.
        text += (mode & (0400 >> bit)) != 0 ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    }
    return text;
}

QString permissionText(const QString& where, const QString& file) {
    struct stat status {};
    const bool known = ::stat(QFile::encodeName(file).constData(), &status) == 0;
    QString groupName;
    if (known) {
        const struct group* entry = ::getgrgid(status.st_gid);
        groupName = entry != nullptr ? QString::fromLocal8Bit(entry->gr_name)
                                     : QString::number(status.st_gid);
    }
    QString text = QStringLiteral("cannot open %1: permission denied. ").arg(where);
    const mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    // The group cure is given only for a non-root group that may both read and write the file.
    if (known && status.st_gid != 0 && (status.st_mode & groupReadWrite) == groupReadWrite) {
        text += QStringLiteral("The device file lets in its group %1 (%2): %3.")
                    .arg(groupName, modeText(status.st_mode), joinGroupHint(groupName));
    } else {
        text += known ? QStringLiteral("The device file is root's (%1, group %2). ")
                            .arg(modeText(status.st_mode), groupName)
                      : QString();
        text += QStringLiteral(
            "Give GPIO chips a group of their own with a udev rule: put the line "
            "SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"gpio\", MODE=\"0660\" in "
            "/etc/udev/rules.d/60-gpio.rules, run sudo groupadd -f gpio, sudo udevadm trigger "
            "and sudo usermod -aG gpio $USER, then log out and in again (Raspberry Pi OS has "
            "the group gpio and its rule already).");
    }
    return text + refusedEvenToRoot() + QLatin1Char(' ') + portAccessHint();
}

QString chipOpenFailureText(const QString& chip, const QString& file, int sysErrno) {
    const QString where = chip == file ? QStringLiteral("GPIO chip %1").arg(file)
                                       : QStringLiteral("GPIO chip %1 (%2)").arg(chip, file);
    switch (sysErrno) {
    // A missing file or path component lists the chips there are instead.
    case ENOENT:
    case ENOTDIR:
        return missingChipText(chip);
    case EACCES:
    case EPERM:
        return permissionText(where, file);
    case ENOTTY:
        return QStringLiteral("cannot open %1: the file is no GPIO chip's device file. Name a "
                              "chip by its name, device file, number or label. %2")
            .arg(where, portAccessHint());
    case ENODEV:
    case ENXIO:
        return QStringLiteral("cannot open %1: no GPIO chip answers behind the device file "
                              "(%2): its driver is not loaded or the chip has gone. %3")
            .arg(where, systemError(sysErrno), portAccessHint());
    default:
        return QStringLiteral("cannot open %1: %2. %3")
            .arg(where, systemError(sysErrno), portAccessHint());
    }
}

// "line 17 of gpiochip0 is used by "spi0 CS0"" for each line of the name
// that is in use; empty when all are free.
QStringList linesInUse(gpiod_chip* chip, const std::array<gpiod_line*, roles.size()>& lines) {
    QStringList used;
    for (gpiod_line* line : lines) {
        // Called before the request to name who holds the lines and again after a failed request;
        // lines whose information cannot be refreshed are skipped.
        if (gpiod_line_update(line) != 0 || !gpiod_line_is_used(line)) {
            continue;
        }
        const char* consumer = gpiod_line_consumer(line);
        used << QStringLiteral("line %1 of %2 is used by %3")
                    .arg(gpiod_line_offset(line))
                    .arg(QString::fromLocal8Bit(gpiod_chip_name(chip)),
                         consumer != nullptr
                             ? QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(consumer))
                             : QStringLiteral("the kernel"));
    }
    return used;
}

// The lines of one request, given back when it goes.
struct Request {
    // One bulk per direction. held turns true only once the request succeeds, so the destructor
    // releases only lines actually requested; copying is deleted so they are released once.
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
    QString description() const override { return description_; }
    Pinout pinout() const override { return pinout_; }

private:
    void request(const std::array<gpiod_line*, roles.size()>& chosen);

    // Given back in reverse order: the lines, then the chip.
    Chip chip_;
    // The four output lines in one bulk, so writeData sets them all with one call.
    Request outputs_;
    Request busy_;
    // Kept for the error messages of writeData and readStatus after construction.
    QString chipText_;
    QString description_;
    Pinout pinout_;
};

// Steps in order: resolve the file, open the chip, check the offsets, get the line handles,
// request the lines, then build the texts. A throw at any step destroys the members already set,
// releasing held lines and closing the chip.
GpioPort::GpioPort(const GpioLines& lines) {
    const QString file = chipFile(lines.chip);
    if (file.isEmpty()) {
        throw PortOpenError(missingChipText(lines.chip));
    }
    chip_.reset(gpiod_chip_open(QFile::encodeName(file).constData()));
    if (!chip_) {
        // errno is read right after gpiod_chip_open, before any other call can change it.
        throw PortOpenError(chipOpenFailureText(lines.chip, file, errno));
    }
    chipText_ = chipText(chip_.get());
    const QString chipName = QString::fromLocal8Bit(gpiod_chip_name(chip_.get()));

    const unsigned count = gpiod_chip_num_lines(chip_.get());
    QStringList missing;
    for (const Role& role : roles) {
        // Every offset is checked before any line is fetched, so one message names all the missing
        // lines at once.
        if (lines.*role.offset >= count) {
            missing << QStringLiteral("%1 (%2)").arg(lines.*role.offset).arg(role.name);
        }
    }
    if (!missing.isEmpty()) {
        throw PortOpenError(
            QStringLiteral("%1 has %2 lines (0 to %3): there is no line %4 on it. Wire the "
                           "radio to lines the chip has (gpioinfo %5 lists them). %6")
                .arg(chipText_)
                .arg(count)
                .arg(count == 0 ? 0 : count - 1)
                .arg(listed(missing, QStringLiteral(" or ")), chipName, portAccessHint()));
    }

    std::array<gpiod_line*, roles.size()> chosen{};
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // libgpiod gives null on failure and sets errno, which the message reads at once.
        chosen[i] = gpiod_chip_get_line(chip_.get(), lines.*roles[i].offset);
        if (chosen[i] == nullptr) {
            throw PortOpenError(QStringLiteral("cannot read line %1 of %2: %3. %4")
                                    .arg(lines.*roles[i].offset)
                                    .arg(chipText_, systemError(errno), portAccessHint()));
        }
    }
    request(chosen);

    QStringList offsets;
    for (const Role& role : roles) {
        offsets << QString::number(lines.*role.offset);
    }
    description_ = QStringLiteral("%1 lines %2").arg(chipText_, offsets.join(QLatin1Char(',')));

    auto pinoutLine = [&](std::size_t i) {
        const char* name = gpiod_line_name(chosen[i]);
        const QString offset = QString::number(lines.*roles[i].offset);
        return Pinout::Line{name != nullptr ? QString::fromLocal8Bit(name)
                                            : QStringLiteral("%1 line %2").arg(chipName, offset),
                            offset};
    };
    pinout_ = Pinout{pinoutLine(0),
                     pinoutLine(1),
                     pinoutLine(2),
                     pinoutLine(3),
                     pinoutLine(4),
                     QStringLiteral("line "),
                     QStringLiteral("lines "),
                     QStringLiteral("lines ") + listed(offsets.mid(0, outputCount)) +
                         QStringLiteral(" of ") + chipName,
                     QStringLiteral("a ground pin of the header")};
}

void GpioPort::request(const std::array<gpiod_line*, roles.size()>& chosen) {
    // Checked first so that lines held by others are refused with their holders named, before any
    // request is made.
    QStringList used = linesInUse(chip_.get(), chosen);
    if (!used.isEmpty()) {
        throw PortOpenError(
            QStringLiteral("%1: the radio needs those lines to itself. Free them (end the program "
                           "or unload the driver or device-tree overlay that holds them; gpioinfo "
                           "%2 names who holds each line), or wire the radio to other lines. %3")
                .arg(used.join(QStringLiteral("; ")),
                     QString::fromLocal8Bit(gpiod_chip_name(chip_.get())), portAccessHint()));
    }
    // The busy line gets a bulk of its own because it is requested as an input and the others as
    // outputs.
    for (std::size_t i = 0; i < outputCount; ++i) {
        gpiod_line_bulk_add(&outputs_.lines, chosen[i]);
    }
    gpiod_line_bulk_add(&busy_.lines, chosen[outputCount]);
    // Zero-initialized, so all four outputs start low.
    const std::array<int, outputCount> low{};
    int failed = 0;
    // The temporary from toLatin1 lives to the end of the full expression, so constData stays
    // valid for the call.
    if (gpiod_line_request_bulk_output(&outputs_.lines, consumerName.toLatin1().constData(),
                                       low.data()) != 0) {
        failed = errno;
    } else {
        // If the busy request then fails, outputs_ is already held and is released when the
        // constructor's exception destroys it.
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
    used = linesInUse(chip_.get(), chosen);
    // EBUSY with holders now visible means another program took the lines between the check and
    // the request; any other failure gets the plain message.
    if (failed == EBUSY && !used.isEmpty()) {
        throw PortOpenError(QStringLiteral("%1: the radio needs those lines to itself. %2")
                                .arg(used.join(QStringLiteral("; ")), portAccessHint()));
    }
    throw PortOpenError(QStringLiteral("cannot request the lines of %1: %2. %3")
                            .arg(chipText_, systemError(failed), portAccessHint()));
}

void GpioPort::writeData(uint8_t value) {
    std::array<int, outputCount> levels{};
    for (std::size_t i = 0; i < outputCount; ++i) {
        // levels follows the order the lines were added to outputs_, so entry i is the role i
        // line. It is 1 exactly when that role's bit is set in value.
        levels[i] = (value & roles[i].bit) != 0 ? 1 : 0;
    }
    if (gpiod_line_set_value_bulk(&outputs_.lines, levels.data()) != 0) {
        throw PortFailure(
            QStringLiteral("unable to set the lines of %1: %2").arg(chipText_, systemError(errno)));
    }
}

uint8_t GpioPort::readStatus() {
    // The busy bulk holds one line, at index 0; a negative level means the read failed.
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

bool isGpioPortName(const QString& name) {
    return name == QLatin1String("gpio") || name.startsWith(QLatin1String("gpio:"));
}

GpioLines parseGpioPortName(const QString& name) {
    // 5 is the length of "gpio:". For a bare "gpio" this gives empty text, so no colon is found
    // and the name is refused.
    const QString rest = name.mid(5);
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (!name.startsWith(QLatin1String("gpio:")) || colon < 0) {
        throw PortOpenError(refused(name, QStringLiteral("names no GPIO chip and lines")));
    }
    GpioLines lines;
    lines.chip = rest.left(colon);
    if (lines.chip.isEmpty()) {
        throw PortOpenError(refused(name, QStringLiteral("names no GPIO chip")));
    }
    const QString list = rest.mid(colon + 1);
    const QStringList offsets = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
    // The count is checked before any entry is read, so the loop below can index all five.
    if (offsets.size() != static_cast<qsizetype>(roles.size())) {
        const QString given = offsets.isEmpty() ? QStringLiteral("no line offsets")
                              : offsets.size() == 1
                                  ? QStringLiteral("1 line offset")
                                  : QStringLiteral("%1 line offsets").arg(offsets.size());
        throw PortOpenError(
            refused(name, QStringLiteral("gives %1 where five are needed").arg(given)));
    }
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const QString& text = offsets[static_cast<qsizetype>(i)];
        // Nine digits at the most: no chip has a billion lines.
        if (!allDigits(text) || text.size() > 9) {
            throw PortOpenError(refused(
                name, QStringLiteral("gives \"%1\" for the %2 line, which is no line offset (a "
                                     "whole number such as 17)")
                          .arg(text, QLatin1String(roles[i].name))));
        }
        lines.*roles[i].offset = text.toUInt();
        // Each offset is compared with every earlier one. "17,27,17,23,24" is refused at the data
        // line for repeating the frame's 17.
        for (std::size_t before = 0; before < i; ++before) {
            if (lines.*roles[before].offset == lines.*roles[i].offset) {
                throw PortOpenError(refused(
                    name,
                    QStringLiteral("gives line %1 twice, as the %2 and the %3 line: each "
                                   "line of the radio needs a line of its own")
                        .arg(lines.*roles[i].offset)
                        .arg(QLatin1String(roles[before].name), QLatin1String(roles[i].name))));
            }
        }
    }
    return lines;
}

std::unique_ptr<Port> openGpioPort(const QString& name) {
    // The name is read before any chip is opened, so a bad name is refused without touching the
    // hardware.
    return std::make_unique<GpioPort>(parseGpioPortName(name));
}
