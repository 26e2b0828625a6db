#include "stationState.h"

#include "iniFile.h"
#include "integerText.h"

namespace {

struct ChannelDefault {
    const char* name;
    int32_t freq; // receive and transmit alike
};

constexpr ChannelDefault ChannelDefaults[ChannelCount] = {
    {"ch 1 cr", 26960}, {"ch 9 ce", 27065}, {"ch 16cr", 27150}, {"ch 17cr", 27160},
    {"ch 19ce", 27185}, {"ch 20cr", 27200}, {"ch 20ce", 27205}, {"ch 22cr", 27220},
};

const QString Start = QStringLiteral("START");
const QString Memo = QStringLiteral("MEMO");
const QString Freq = QStringLiteral("FREQ");

QString NameKey(int channel) {
    return QStringLiteral("M%1").arg(channel);
}
QString RxKey(int channel) {
    return QStringLiteral("R%1").arg(channel);
}
QString TxKey(int channel) {
    return QStringLiteral("R%1").arg(channel + ChannelCount);
}

int32_t ReadInteger(const IniFile& file, const QString& section, const QString& key,
                    int32_t fallback) {
    const std::optional<QString> text = file.ReadString(section, key);
    return text ? ToInteger(*text, fallback) : fallback;
}

void WriteInteger(IniFile& file, const QString& section, const QString& key, int32_t value) {
    file.WriteString(section, key, QString::number(value));
}

} // namespace

StationState::StationState() {
    for (int k = 1; k <= ChannelCount; ++k) {
        MemoName[k] = QString::fromLatin1(ChannelDefaults[k - 1].name);
        RxFreq[k] = ChannelDefaults[k - 1].freq;
        TxFreq[k] = ChannelDefaults[k - 1].freq;
    }
}

void StationState::LoadSettings() {
    LoadFrom(IniFile(SettingsFilePath()));
}

void StationState::SaveSettings(int32_t freqTime) const {
    IniFile SettingsFile(SettingsFilePath());
    SaveTo(SettingsFile, freqTime);
}

void StationState::LoadFrom(const IniFile& SettingsFile) {
    const StationState defaults;
    FreqMin = ReadInteger(SettingsFile, Start, QStringLiteral("FREQMIN"), defaults.FreqMin);
    FreqMax = ReadInteger(SettingsFile, Start, QStringLiteral("FREQMAX"), defaults.FreqMax);
    FreqTime = ReadInteger(SettingsFile, Start, QStringLiteral("FREQTIME"), defaults.FreqTime);
    for (int k = 1; k <= ChannelCount; ++k) {
        MemoName[k] = SettingsFile.ReadString(Memo, NameKey(k)).value_or(defaults.MemoName[k]);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        RxFreq[k] = ReadInteger(SettingsFile, Freq, RxKey(k), defaults.RxFreq[k]);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        TxFreq[k] = ReadInteger(SettingsFile, Freq, TxKey(k), defaults.TxFreq[k]);
    }
}

void StationState::SaveTo(IniFile& SettingsFile, int32_t freqTime) const {
    WriteInteger(SettingsFile, Start, QStringLiteral("FREQTIME"), freqTime);
    WriteInteger(SettingsFile, Start, QStringLiteral("FREQMAX"), FreqMax);
    WriteInteger(SettingsFile, Start, QStringLiteral("FREQMIN"), FreqMin);
    for (int k = 1; k <= ChannelCount; ++k) {
        SettingsFile.WriteString(Memo, NameKey(k), MemoName[k]);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        WriteInteger(SettingsFile, Freq, RxKey(k), RxFreq[k]);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        WriteInteger(SettingsFile, Freq, TxKey(k), TxFreq[k]);
    }
}
