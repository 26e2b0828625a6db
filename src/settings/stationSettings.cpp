// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/stationSettings.h"

#include "settings/integerText.h"
#include "settings/nativePath.h"
#include "settings/settingsFile.h"
#include "settings/settingsText.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString startSection = QStringLiteral("START");
const QString memoSection = QStringLiteral("MEMO");
const QString freqSection = QStringLiteral("FREQ");

// A channel's keys: its name in MEMO (M1 to M8), its receive frequency
// (R1 to R8) and its transmit frequency (R9 to R16) in FREQ.
QString channelNameKey(int channel) {
    return QStringLiteral("M%1").arg(channel);
}
QString receiveFrequencyKey(int channel) {
    return QStringLiteral("R%1").arg(channel);
}
QString transmitFrequencyKey(int channel) {
    return QStringLiteral("R%1").arg(channel + channelCount);
}

int32_t readInteger(const SettingsText& text, const QString& section, const QString& key,
                    int32_t fallback) {
    const std::optional<QString> value = text.readString(section, key);
    return value ? toInteger(*value, fallback) : fallback;
}

void writeInteger(SettingsText& text, const QString& section, const QString& key, int32_t value) {
    text.writeString(section, key, QString::number(value));
}

StationState::UnreadFile identityOf(const QByteArray& path) {
    struct statx entry {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &entry) !=
        0) {
        return {};
    }
    const int64_t made = (entry.stx_mask & STATX_BTIME) != 0
                             ? entry.stx_btime.tv_sec * 1'000'000'000LL + entry.stx_btime.tv_nsec
                             : 0;
    return {::makedev(entry.stx_dev_major, entry.stx_dev_minor), entry.stx_ino, made};
}

} // namespace

QString loadSettings(StationState& station) {
    const QByteArray path = settingsFilePath();
    QString reason;
    {
        const SettingsFile file(path);
        loadSettingsFrom(station, file.text());
        reason = file.unreadableReason();
    }
    // The text of a large file came in many small pieces, which the C
    // library keeps for later unless told; the run needs none of them.
    ::malloc_trim(0);
    station.unreadSettingsFile.reset();
    if (reason.isEmpty()) {
        return {};
    }
    station.unreadSettingsFile = identityOf(path);
    return QStringLiteral("the settings file %1 cannot be read (%2): ZELVAR runs on the defaults "
                          "and leaves the file as it is. Make it a file ZELVAR may read, or move "
                          "it away, then start ZELVAR again")
        .arg(shownPath(path), reason);
}

void saveSettings(const StationState& station, int32_t startKhz) {
    const QByteArray path = settingsFilePath();
    if (station.unreadSettingsFile) {
        const StationState::UnreadFile now = identityOf(path);
        if (now.inode != 0 && now == *station.unreadSettingsFile) {
            throw SettingsWriteError(
                path, QStringLiteral("It could not be read when ZELVAR started, so this run "
                                     "began on the defaults, and they do not replace it. Move "
                                     "it away to save this run's settings, or start ZELVAR "
                                     "again to use it."));
        }
    }
    SettingsFile file(path);
    try {
        saveSettingsTo(station, file.text(), startKhz);
    } catch (const SettingsEncodingError& error) {
        throw SettingsWriteError(file.path(), QString::fromUtf8(error.what()));
    }
    file.save();
}

void loadSettingsFrom(StationState& station, const SettingsText& text) {
    const StationState defaults;
    station.bandLowKhz =
        readInteger(text, startSection, QStringLiteral("FREQMIN"), defaults.bandLowKhz);
    station.bandHighKhz =
        readInteger(text, startSection, QStringLiteral("FREQMAX"), defaults.bandHighKhz);
    station.startKhz =
        readInteger(text, startSection, QStringLiteral("FREQTIME"), defaults.startKhz);
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].name =
            text.readString(memoSection, channelNameKey(k)).value_or(defaults.channels[k].name);
    }
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].receiveKhz =
            readInteger(text, freqSection, receiveFrequencyKey(k), defaults.channels[k].receiveKhz);
    }
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].transmitKhz = readInteger(text, freqSection, transmitFrequencyKey(k),
                                                      defaults.channels[k].transmitKhz);
    }
}

void saveSettingsTo(const StationState& station, SettingsText& text, int32_t startKhz) {
    writeInteger(text, startSection, QStringLiteral("FREQTIME"), startKhz);
    writeInteger(text, startSection, QStringLiteral("FREQMAX"), station.bandHighKhz);
    writeInteger(text, startSection, QStringLiteral("FREQMIN"), station.bandLowKhz);
    for (int k = 1; k <= channelCount; ++k) {
        const QString& name = station.channels[k].name;
        try {
            text.writeString(memoSection, channelNameKey(k), name);
        } catch (const SettingsEncodingError& error) {
            throw SettingsEncodingError(
                QStringLiteral("Channel %1's name \"%2\" has \"%3\", which the settings file's "
                               "encoding, %4, cannot hold. Use other characters, or convert the "
                               "file to UTF-8.")
                    .arg(k)
                    .arg(shownText(name), error.characters(), error.encodingName()),
                error.encodingName(), error.characters());
        }
    }
    for (int k = 1; k <= channelCount; ++k) {
        writeInteger(text, freqSection, receiveFrequencyKey(k), station.channels[k].receiveKhz);
    }
    for (int k = 1; k <= channelCount; ++k) {
        writeInteger(text, freqSection, transmitFrequencyKey(k), station.channels[k].transmitKhz);
    }
}
