// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a settings file: loading them never fails; a save of what was
// loaded gives back every line byte for byte; a save of new values keeps
// every line it does not write and the file's encoding, and what it wrote
// reads back exactly.
#include "radio/stationState.h"
#include "settings/integerText.h"
#include "settings/settingsText.h"
#include "settings/stationSettings.h"
#include "settings/textEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Whether every line of before is in after, whole and in its order; a line
// without its line feed (the last) may have gained one.
bool linesKept(const QList<QByteArray>& before, const QList<QByteArray>& after,
               const QByteArray& feed, const std::function<bool(const QByteArray&)>& skip) {
    qsizetype at = 0;
    for (const QByteArray& line : before) {
        if (skip(line)) {
            continue;
        }
        const bool open = !line.endsWith(feed);
        while (at < after.size() && !(after[at] == line || (open && after[at].startsWith(line)))) {
            ++at;
        }
        if (at == after.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

// What a written value reads back as: it stands on one line, so line breaks
// become blanks; blanks right after "=" are not part of a value, which ends
// at a NUL and holds at most 2047 characters.
QString readBack(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype blanks = 0;
    while (blanks < value.size() &&
           (value[blanks] == QLatin1Char(' ') || value[blanks] == QLatin1Char('\t'))) {
        ++blanks;
    }
    value = value.mid(blanks);
    if (const qsizetype nul = value.indexOf(QChar(0)); nul >= 0) {
        value.truncate(nul);
    }
    if (value.size() > 2047) {
        value.truncate(value[2046].isHighSurrogate() ? 2046 : 2047);
    }
    return value;
}

enum class Keys { All, Integers, IntegersAndLongNames };

const QList<QByteArray>& ourKeys(Keys which) {
    static const QList<QByteArray> integers = [] {
        QList<QByteArray> list = {"FREQTIME", "FREQMAX", "FREQMIN"};
        for (int k = 1; k <= 16; ++k) {
            list << "R" + QByteArray::number(k);
        }
        return list;
    }();
    static const QList<QByteArray> all = [] {
        QList<QByteArray> list = integers;
        for (int k = 1; k <= 8; ++k) {
            list << "M" + QByteArray::number(k);
        }
        return list;
    }();
    return which == Keys::All ? all : integers;
}

enum class Units { Bytes, LittleEndian, BigEndian };

Units unitsOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) {
        return Units::LittleEndian;
    }
    return bytes.startsWith("\xFE\xFF") ? Units::BigEndian : Units::Bytes;
}

QByteArray feedOf(Units units) {
    switch (units) {
    case Units::LittleEndian:
        return QByteArray("\n\0", 2);
    case Units::BigEndian:
        return QByteArray("\0\n", 2);
    case Units::Bytes:
        break;
    }
    return QByteArray("\n");
}

// A file's lines with their line feeds, cut where another program would cut
// them: at every "\n" byte, or at every aligned "\n" unit after a UTF-16 mark
// (where half a unit at the end stands alone).
QList<QByteArray> linesOf(const QByteArray& bytes) {
    const Units units = unitsOf(bytes);
    QList<QByteArray> lines;
    qsizetype start = 0;
    if (units != Units::Bytes) {
        const QByteArray feed = feedOf(units);
        const qsizetype whole = bytes.size() - bytes.size() % 2;
        for (qsizetype at = 2; at + 1 < whole; at += 2) {
            if (bytes.sliced(at, 2) == feed) {
                lines << bytes.mid(start, at + 2 - start);
                start = at + 2;
            }
        }
        if (start < whole) {
            lines << bytes.mid(start, whole - start);
        }
        if (whole < bytes.size()) {
            lines << bytes.mid(whole);
        }
        return lines;
    } else {
        for (qsizetype at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\n') {
                lines << bytes.mid(start, at + 1 - start);
                start = at + 1;
            }
        }
    }
    if (start < bytes.size()) {
        lines << bytes.mid(start);
    }
    return lines;
}

// Whether a line is "KEY=..." for one of our keys: those are the lines a save
// may write. Our keys are ASCII, so a unit that is not ASCII is kept as a
// byte that matches none of them.
bool isOurKey(const QByteArray& line, Units units, Keys which) {
    // A name longer than is read may be cut, so that the file holds what was
    // read: one of more than 2047 units of text.
    const bool longName = line.size() / (units == Units::Bytes ? 1 : 2) > 2047;
    if (which == Keys::IntegersAndLongNames) {
        which = longName ? Keys::All : Keys::Integers;
    }
    QByteArray ascii;
    if (units == Units::Bytes) {
        ascii = line;
    } else {
        for (qsizetype at = 0; at + 1 < line.size(); at += 2) {
            const char low = units == Units::LittleEndian ? line[at] : line[at + 1];
            const char high = units == Units::LittleEndian ? line[at + 1] : line[at];
            ascii += high == '\0' ? low : '\x80';
        }
    }
    const qsizetype equals = ascii.indexOf('=');
    if (equals < 0) {
        return false;
    }
    QByteArray key = ascii.left(equals);
    while (!key.isEmpty() && (key.front() == ' ' || key.front() == '\t')) {
        key.remove(0, 1);
    }
    while (!key.isEmpty() && (key.back() == ' ' || key.back() == '\t')) {
        key.chop(1);
    }
    for (const QByteArray& ours : ourKeys(which)) {
        if (key.compare(ours, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void checkInteger(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    if (const std::optional<int32_t> value = parseInteger(text)) {
        if (parseInteger(QString::number(*value)) != value) {
            fail("an integer does not survive its decimal text");
        }
    }
}

// New values for every key, that the file's encoding holds.
StationState changed(const StationState& state) {
    StationState next = state;
    next.startKhz = state.startKhz ^ 1;
    next.bandHighKhz = state.bandHighKhz ^ 2;
    next.bandLowKhz = state.bandLowKhz ^ 4;
    for (int k = 1; k <= channelCount; ++k) {
        next.channels[k].name = QStringLiteral("z") + state.channels[k].name;
        next.channels[k].receiveKhz = state.channels[k].receiveKhz ^ 8;
        next.channels[k].transmitKhz = state.channels[k].transmitKhz ^ 16;
    }
    return next;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkInteger(input.left(64));

    // Saving what was loaded changes no line but those of integers in another
    // form than plain decimal, which the program writes, and of names longer
    // than is read: it only adds the keys that were missing.
    SettingsText text(input);
    StationState state;
    loadSettingsFrom(state, text);
    saveSettingsTo(state, text, state.startKhz);
    const QByteArray same = text.bytes();
    const QList<QByteArray> before = linesOf(input);
    const Units units = unitsOf(input);
    if (!linesKept(before, linesOf(same), feedOf(units), [units](const QByteArray& line) {
            return isOurKey(line, units, Keys::IntegersAndLongNames);
        })) {
        fail("a save of the values loaded changed a line");
    }

    // New values: every line that is no key of ours is still there, the
    // encoding is the file's, and what was written reads back.
    const StationState next = changed(state);
    SettingsText nextText(input);
    saveSettingsTo(next, nextText, next.startKhz);
    const QByteArray saved = nextText.bytes();
    if (!linesKept(before, linesOf(saved), feedOf(units),
                   [units](const QByteArray& line) { return isOurKey(line, units, Keys::All); })) {
        fail("a line the save does not write was lost or changed");
    }
    const TextEncoding::Kind kind = TextEncoding::of(input).kind();
    const TextEncoding::Kind savedKind = TextEncoding::of(saved).kind();
    if (savedKind != kind) {
        // A Windows-1251 file whose only bytes that are not UTF-8 were in a
        // value just replaced reads as UTF-8 from now on.
        if (kind != TextEncoding::Kind::Windows1251 || savedKind != TextEncoding::Kind::Utf8) {
            fail("the save changed the file's encoding");
        }
        return 0;
    }
    StationState reread;
    loadSettingsFrom(reread, SettingsText(saved));
    if (reread.startKhz != next.startKhz || reread.bandHighKhz != next.bandHighKhz ||
        reread.bandLowKhz != next.bandLowKhz) {
        fail("a START value reads back differently");
    }
    for (int k = 1; k <= channelCount; ++k) {
        const QString& name = reread.channels[k].name;
        if (name != next.channels[k].name && name != readBack(next.channels[k].name)) {
            fail("a name reads back differently");
        }
        if (reread.channels[k].receiveKhz != next.channels[k].receiveKhz ||
            reread.channels[k].transmitKhz != next.channels[k].transmitKhz) {
            fail("a channel frequency reads back differently");
        }
    }
    return 0;
}
