// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/gpioMessages.h"

#include "ports/portPhrases.h"
#include "radio/systemError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gpiod.h>
#include <grp.h>
#include <sys/stat.h>

namespace {

// Appended after the particular reason in every refusal of a port name.
const QString nameForm = QStringLiteral(
    "The form is gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY: the chip (its name such as gpiochip0, its "
    "device file /dev/gpiochip0, its number 0 or its label) and the offsets on it of the "
    "synthesizer's frame, clock and data lines, the transmit key and the busy line, for example "
    "--port=gpio:gpiochip0:17,27,22,23,24. gpioinfo (Debian's gpiod package) lists the chips and "
    "their lines.");

QString chipName(gpiod_chip* chip) {
    return QString::fromLocal8Bit(gpiod_chip_name(chip));
}

// "gpiochip0 [pinctrl-bcm2835] (54 lines)" for each chip there is, as far as
// it can be opened.
QStringList chipsHere() {
    QStringList chips;
    // A chip whose file cannot be opened is still listed, with the error from errno taken right
    // after the failed open, so the operator also sees chips they may not open.
    for (const QString& file : gpioChipFiles()) {
        // Drops the /dev/ folder, leaving e.g. gpiochip0.
        const QString name = QFileInfo(file).fileName();
        GpioChip chip(gpiod_chip_open(QFile::encodeName(file).constData()));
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

// "crw-rw----".
QString modeText(mode_t mode) {
    // "c" for a character device; every other file type shows "-".
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : QStringLiteral("-");
    // Owner, group and others, the owner's read bit the highest.
    const char letters[] = "rwxrwxrwx";
    // sizeof letters is 10 with the terminator, so bit runs 0 to 8. S_IRUSR (0400) shifted right
    // by bit walks owner r, w, x, then group and others down to 01. Mode 0660 on a character
    // device gives "crw-rw----".
    for (std::size_t bit = 0; bit + 1 < sizeof letters; ++bit) {
        text += (mode & (S_IRUSR >> bit)) != 0 ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    }
    return text;
}

QString permissionText(const QString& where, const QString& file) {
    struct stat status {};
    const bool known = ::stat(QFile::encodeName(file).constData(), &status) == 0;
    QString groupName;
    if (known) {
        // getgrgid gives null for a group id with no entry; the number is shown then.
        const struct group* entry = ::getgrgid(status.st_gid);
        groupName = entry != nullptr ? QString::fromLocal8Bit(entry->gr_name)
                                     : QString::number(status.st_gid);
    }
    QString text = QStringLiteral("cannot open %1: permission denied. ").arg(where);
    const mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    // Joining the group is offered as the cure only when the group is not root's (gid 0) and may
    // both read and write, e.g. group gpio with mode 0660.
    if (known && status.st_gid != 0 && (status.st_mode & groupReadWrite) == groupReadWrite) {
        text += QStringLiteral("The device file lets in its group %1 (%2): %3.")
                    .arg(groupName, modeText(status.st_mode), joinGroupHint(groupName));
    } else {
        // Otherwise the udev rule is advised, preceded by the owner sentence only when stat
        // worked.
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

} // namespace

// For example ("gpio", "names no GPIO chip and lines") gives "--port=gpio names no GPIO chip and
// lines. The form is ...".
QString gpioNameRefusedText(const QString& name, const QString& why) {
    return QStringLiteral("--port=%1 %2. %3").arg(name, why, nameForm);
}

QString gpioMissingChipText(const QString& chip) {
    const QStringList chips = chipsHere();
    // Since chips that fail to open are still listed, an empty list means there is no
    // /dev/gpiochip* entry at all.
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

QString gpioChipOpenFailureText(const QString& chip, const QString& file, int sysErrno) {
    // The file is named only when it differs from what the operator gave: chip "0" gives "GPIO
    // chip 0 (/dev/gpiochip0)".
    const QString where = chip == file ? QStringLiteral("GPIO chip %1").arg(file)
                                       : QStringLiteral("GPIO chip %1 (%2)").arg(chip, file);
    switch (sysErrno) {
    // A missing file or path component is treated as a missing chip, which lists the chips there
    // are.
    case ENOENT:
    case ENOTDIR:
        return gpioMissingChipText(chip);
    case EACCES:
    case EPERM:
        return permissionText(where, file);
    // ENOTTY here means the file exists but is not a chip's device file.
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

QString gpioChipText(gpiod_chip* chip) {
    return QStringLiteral("GPIO chip %1 [%2]")
        .arg(chipName(chip), QString::fromLocal8Bit(gpiod_chip_label(chip)));
}

QString gpioMissingLinesText(gpiod_chip* chip, const GpioLines& lines) {
    const unsigned count = gpiod_chip_num_lines(chip);
    QStringList missing;
    for (const GpioRole& role : gpioRoles) {
        // Every role whose offset is at or past the chip's line count is listed. With 54 lines and
        // busy at 60, the list gets "60 (busy)".
        if (lines.*role.offset >= count) {
            missing << QStringLiteral("%1 (%2)").arg(lines.*role.offset).arg(role.name);
        }
    }
    return QStringLiteral("%1 has %2 lines (0 to %3): there is no line %4 on it. Wire the "
                          "radio to lines the chip has (gpioinfo %5 lists them). %6")
        .arg(gpioChipText(chip))
        .arg(count)
        .arg(count == 0 ? 0 : count - 1)
        .arg(listed(missing, QStringLiteral(" or ")), chipName(chip), portAccessHint());
}

QString gpioLineUnreadableText(gpiod_chip* chip, unsigned offset, int sysErrno) {
    return QStringLiteral("cannot read line %1 of %2: %3. %4")
        .arg(offset)
        .arg(gpioChipText(chip), systemError(sysErrno), portAccessHint());
}

QStringList gpioLinesInUse(gpiod_chip* chip,
                           const std::array<gpiod_line*, gpioRoles.size()>& lines) {
    QStringList used;
    for (gpiod_line* line : lines) {
        // A line whose information cannot be refreshed is skipped rather than reported as used.
        if (gpiod_line_update(line) != 0 || !gpiod_line_is_used(line)) {
            continue;
        }
        const char* consumer = gpiod_line_consumer(line);
        used << QStringLiteral("line %1 of %2 is used by %3")
                    .arg(gpiod_line_offset(line))
                    .arg(chipName(chip), consumer != nullptr ? QStringLiteral("\"%1\"").arg(
                                                                   QString::fromLocal8Bit(consumer))
                                                             : QStringLiteral("the kernel"));
    }
    return used;
}

QString gpioLinesHeldText(gpiod_chip* chip, const QStringList& used) {
    return QStringLiteral("%1: the radio needs those lines to itself. Free them (end the program "
                          "or unload the driver or device-tree overlay that holds them; gpioinfo "
                          "%2 names who holds each line), or wire the radio to other lines. %3")
        .arg(used.join(QStringLiteral("; ")), chipName(chip), portAccessHint());
}

QString gpioLinesTakenText(const QStringList& used) {
    return QStringLiteral("%1: the radio needs those lines to itself. %2")
        .arg(used.join(QStringLiteral("; ")), portAccessHint());
}

QString gpioRequestFailedText(gpiod_chip* chip, int sysErrno) {
    return QStringLiteral("cannot request the lines of %1: %2. %3")
        .arg(gpioChipText(chip), systemError(sysErrno), portAccessHint());
}
