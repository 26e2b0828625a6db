// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/gpioLines.h"

#include "ports/gpioMessages.h"
#include "ports/portOpenError.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <gpiod.h>
#include <sys/stat.h>

namespace {

// The prefix that chooses this link; parseGpioPortName cuts it off by its length, five characters,
// before it splits out the chip and the line list.
const QString namePrefix = QStringLiteral("gpio:");
const QString devFolder = QStringLiteral("/dev/");
// Each /dev entry is compared against the prefix over the prefix's strlen. So gpiochip0 and
// gpiochip12 match, and any other entry is ignored.
const char chipFilePrefix[] = "gpiochip";
// No chip has a billion lines.
constexpr qsizetype mostOffsetDigits = 9;

// Empty text counts as no number, so an empty offset such as the one in "17,,22" is refused. Only
// ASCII 0 to 9 pass, with no sign or space, so a later toUInt cannot fail.
bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// "gives 2 line offsets where five are needed", or empty for five.
QString offsetCountFault(const QStringList& offsets) {
    // The count must be exactly gpioRoles.size(), five. For example "17,27,22" gives "gives 3 line
    // offsets where five are needed".
    if (offsets.size() == static_cast<qsizetype>(gpioRoles.size())) {
        return {};
    }
    const QString given = offsets.isEmpty() ? QStringLiteral("no line offsets")
                          : offsets.size() == 1
                              ? QStringLiteral("1 line offset")
                              : QStringLiteral("%1 line offsets").arg(offsets.size());
    return QStringLiteral("gives %1 where five are needed").arg(given);
}

// Reads the offsets in the order of the roles; what is wrong with them, or
// empty when nothing is.
QString readOffsets(const QStringList& offsets, GpioLines& lines) {
    // Precondition: offsets holds exactly gpioRoles.size() entries, which parseGpioPortName checks
    // through offsetCountFault first, so indexing by i stays in range.
    for (std::size_t i = 0; i < gpioRoles.size(); ++i) {
        const QString& text = offsets[static_cast<qsizetype>(i)];
        if (!allDigits(text) || text.size() > mostOffsetDigits) {
            return QStringLiteral("gives \"%1\" for the %2 line, which is no line offset (a "
                                  "whole number such as 17)")
                .arg(text, QLatin1String(gpioRoles[i].name));
        }
        // Writes through the role's member pointer: i 0 fills frame, 1 clock, 2 data, 3
        // transmitKey and 4 busy.
        lines.*gpioRoles[i].offset = text.toUInt();
        for (std::size_t before = 0; before < i; ++before) {
            if (lines.*gpioRoles[before].offset == lines.*gpioRoles[i].offset) {
                return QStringLiteral("gives line %1 twice, as the %2 and the %3 line: each "
                                      "line of the radio needs a line of its own")
                    .arg(lines.*gpioRoles[i].offset)
                    .arg(QLatin1String(gpioRoles[before].name), QLatin1String(gpioRoles[i].name));
            }
        }
    }
    return {};
}

} // namespace

// A bare "gpio" is claimed too, so that parseGpioPortName can refuse it and show the form to use.
bool isGpioPortName(const QString& name) {
    return name == QLatin1String("gpio") || name.startsWith(namePrefix);
}

GpioLines parseGpioPortName(const QString& name) {
    const QString rest = name.mid(namePrefix.size());
    // The last colon splits the chip from the offsets, so a chip path or label that holds colons
    // keeps them. "gpio:gpiochip0:17,27,22,23,24" gives chip "gpiochip0" and list
    // "17,27,22,23,24".
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (!name.startsWith(namePrefix) || colon < 0) {
        throw PortOpenError(
            gpioNameRefusedText(name, QStringLiteral("names no GPIO chip and lines")));
    }
    GpioLines lines;
    lines.chip = rest.left(colon);
    if (lines.chip.isEmpty()) {
        throw PortOpenError(gpioNameRefusedText(name, QStringLiteral("names no GPIO chip")));
    }
    const QString list = rest.mid(colon + 1);
    // An empty list gives no entries rather than one empty string, so the count message reads "no
    // line offsets".
    const QStringList offsets = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
    // The count is checked before the contents, so readOffsets can read all five entries.
    QString fault = offsetCountFault(offsets);
    if (fault.isEmpty()) {
        fault = readOffsets(offsets, lines);
    }
    if (!fault.isEmpty()) {
        throw PortOpenError(gpioNameRefusedText(name, fault));
    }
    return lines;
}

void GpioChipClose::operator()(gpiod_chip* chip) const {
    gpiod_chip_close(chip);
}

QStringList gpioChipFiles() {
    QStringList files;
    if (DIR* folder = ::opendir("/dev")) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strncmp(entry->d_name, chipFilePrefix, std::strlen(chipFilePrefix)) == 0) {
                files << devFolder + QString::fromLocal8Bit(entry->d_name);
            }
        }
        ::closedir(folder);
    }
    // Shorter names sort first, then equal lengths sort by text, so gpiochip9 comes before
    // gpiochip10. If /dev cannot be opened, the list is empty.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return files;
}

QString gpioChipFile(const QString& chip) {
    // A bare number such as "0" becomes /dev/gpiochip0 without any check; a failed open is
    // reported by the caller.
    if (allDigits(chip)) {
        return devFolder + QLatin1String(chipFilePrefix) + chip;
    }
    if (chip.startsWith(QLatin1Char('/'))) {
        return chip;
    }
    QString underDev = devFolder + chip;
    struct stat status {};
    // A plain name such as "gpiochip0" is taken under /dev only when that file exists. A name
    // containing a slash that is not absolute goes on to the label search.
    if (!chip.contains(QLatin1Char('/')) &&
        ::stat(QFile::encodeName(underDev).constData(), &status) == 0) {
        return underDev;
    }
    // Each chip is opened in turn and closed again when it goes out of scope; chips that fail to
    // open are skipped, and the first one whose label matches wins.
    for (const QString& file : gpioChipFiles()) {
        GpioChip opened(gpiod_chip_open(QFile::encodeName(file).constData()));
        if (opened && QString::fromLocal8Bit(gpiod_chip_label(opened.get())) == chip) {
            return file;
        }
    }
    return {};
}
