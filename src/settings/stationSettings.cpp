// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/stationSettings.h"

#include "settings/integerText.h"
#include "settings/settingsFile.h"
#include "settings/settingsText.h"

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

} // namespace

void loadSettings(StationState& station) {
    loadSettingsFrom(station, SettingsFile(settingsFilePath()).text());
}

void saveSettings(const StationState& station, int32_t startKhz) {
    SettingsFile file(settingsFilePath());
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
