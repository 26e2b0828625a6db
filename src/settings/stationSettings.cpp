#include "settings/stationSettings.h"

#include "settings/integerText.h"
#include "settings/settingsFile.h"

namespace {

const QString startSection = QStringLiteral("START");
const QString memoSection = QStringLiteral("MEMO");
const QString freqSection = QStringLiteral("FREQ");

QString nameKey(int channel) {
    return QStringLiteral("M%1").arg(channel);
}
QString receiveKey(int channel) {
    return QStringLiteral("R%1").arg(channel);
}
QString transmitKey(int channel) {
    return QStringLiteral("R%1").arg(channel + channelCount);
}

int32_t readInteger(const SettingsFile& file, const QString& section, const QString& key,
                    int32_t fallback) {
    const std::optional<QString> text = file.readString(section, key);
    return text ? toInteger(*text, fallback) : fallback;
}

void writeInteger(SettingsFile& file, const QString& section, const QString& key, int32_t value) {
    file.writeString(section, key, QString::number(value));
}

} // namespace

void loadSettings(StationState& station) {
    loadSettingsFrom(station, SettingsFile(settingsFilePath()));
}

void saveSettings(const StationState& station, int32_t startKhz) {
    SettingsFile file(settingsFilePath());
    saveSettingsTo(station, file, startKhz);
}

void loadSettingsFrom(StationState& station, const SettingsFile& file) {
    const StationState defaults;
    station.bandLowKhz =
        readInteger(file, startSection, QStringLiteral("FREQMIN"), defaults.bandLowKhz);
    station.bandHighKhz =
        readInteger(file, startSection, QStringLiteral("FREQMAX"), defaults.bandHighKhz);
    station.startKhz =
        readInteger(file, startSection, QStringLiteral("FREQTIME"), defaults.startKhz);
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].name =
            file.readString(memoSection, nameKey(k)).value_or(defaults.channels[k].name);
    }
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].receiveKhz =
            readInteger(file, freqSection, receiveKey(k), defaults.channels[k].receiveKhz);
    }
    for (int k = 1; k <= channelCount; ++k) {
        station.channels[k].transmitKhz =
            readInteger(file, freqSection, transmitKey(k), defaults.channels[k].transmitKhz);
    }
}

void saveSettingsTo(const StationState& station, SettingsFile& file, int32_t startKhz) {
    writeInteger(file, startSection, QStringLiteral("FREQTIME"), startKhz);
    writeInteger(file, startSection, QStringLiteral("FREQMAX"), station.bandHighKhz);
    writeInteger(file, startSection, QStringLiteral("FREQMIN"), station.bandLowKhz);
    for (int k = 1; k <= channelCount; ++k) {
        file.writeString(memoSection, nameKey(k), station.channels[k].name);
    }
    for (int k = 1; k <= channelCount; ++k) {
        writeInteger(file, freqSection, receiveKey(k), station.channels[k].receiveKhz);
    }
    for (int k = 1; k <= channelCount; ++k) {
        writeInteger(file, freqSection, transmitKey(k), station.channels[k].transmitKhz);
    }
}
