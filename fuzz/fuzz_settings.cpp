// Any bytes as a settings file: loading them never fails, a save keeps every
// line it does not write, and what a save writes reads back exactly.
#include "radio/stationState.h"
#include "settings/integerText.h"
#include "settings/settingsFile.h"
#include "settings/stationSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QList<QByteArray>& ourKeys() {
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> list = {"FREQTIME", "FREQMAX", "FREQMIN"};
        for (int k = 1; k <= 8; ++k) {
            list << "M" + QByteArray::number(k);
        }
        for (int k = 1; k <= 16; ++k) {
            list << "R" + QByteArray::number(k);
        }
        return list;
    }();
    return keys;
}

bool isOurKey(const QByteArray& line) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) {
        return false;
    }
    const QByteArray key = line.left(equals).trimmed();
    for (const QByteArray& ours : ourKeys()) {
        if (key.compare(ours, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// What a written value reads back as: it stands on one line, so line breaks
// become blanks, and blanks right after "=" are not part of a value.
QString readBack(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype blanks = 0;
    while (blanks < value.size() &&
           (value[blanks] == QLatin1Char(' ') || value[blanks] == QLatin1Char('\t'))) {
        ++blanks;
    }
    return value.mid(blanks);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

void checkInteger(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    if (const std::optional<int32_t> value = parseInteger(text)) {
        if (parseInteger(QString::number(*value)) != value) {
            fail("an integer does not survive its decimal text");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkInteger(input.left(64));

    SettingsFile file = SettingsFile::inMemory(input);
    StationState state;
    loadSettingsFrom(state, file);
    saveSettingsTo(state, file, state.startKhz);
    const QByteArray saved = file.contents();

    // Every line that is no key of ours is still there, in its order.
    const QList<QByteArray> before = input.split('\n');
    const QList<QByteArray> after = saved.split('\n');
    qsizetype at = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QByteArray& line = before[i];
        if (isOurKey(line)) {
            continue;
        }
        // A last line without its line break gets one ("\r\n" in a CRLF file).
        const bool open = i == before.size() - 1;
        auto same = [&line, open](const QByteArray& other) {
            return other == line || (open && other == line + '\r');
        };
        while (at < after.size() && !same(after[at])) {
            ++at;
        }
        if (at == after.size()) {
            fail("a line the save does not write was lost or changed");
        }
        ++at;
    }

    // What was written reads back exactly.
    StationState back;
    loadSettingsFrom(back, SettingsFile::inMemory(saved));
    if (back.startKhz != state.startKhz || back.bandHighKhz != state.bandHighKhz ||
        back.bandLowKhz != state.bandLowKhz) {
        fail("a START value reads back differently");
    }
    for (int k = 1; k <= channelCount; ++k) {
        if (back.channels[k].name != readBack(state.channels[k].name)) {
            fail("a name reads back differently");
        }
        if (back.channels[k].receiveKhz != state.channels[k].receiveKhz ||
            back.channels[k].transmitKhz != state.channels[k].transmitKhz) {
            fail("a channel frequency reads back differently");
        }
    }
    return 0;
}
