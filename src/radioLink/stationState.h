#pragma once

#include <QString>
#include <array>
#include <cstdint>

class IniFile;

constexpr int ChannelCount = 8;

// The eight memory channels, numbered 1 to 8 as the operator knows them.
template <typename T> class ChannelTable {
public:
    T& operator[](int channel) { return items_.at(static_cast<std::size_t>(channel - 1)); }
    const T& operator[](int channel) const {
        return items_.at(static_cast<std::size_t>(channel - 1));
    }

private:
    std::array<T, ChannelCount> items_{};
};

// What the whole program shares: the band limits, the start-up frequency and
// the channel table (kept in the settings file), plus the display text, the
// last byte written to the port and the transmit flag. Frequencies are kHz.
struct StationState {
    int32_t FreqMin = 27000;
    int32_t FreqMax = 27450;
    int32_t FreqTime = 27200;
    ChannelTable<QString> MemoName;
    ChannelTable<int32_t> RxFreq;
    ChannelTable<int32_t> TxFreq;
    QString CurName;
    uint8_t PortLatch = 0;
    bool TxOn = false;

    StationState(); // the built-in defaults

    // Fills the persisted values from the settings file, defaults for what is missing.
    void LoadSettings();
    // Writes the persisted values, FREQTIME taken from freqTime. Throws AppError
    // ("Unable to write to <path>") at the first key the file refuses.
    void SaveSettings(int32_t freqTime) const;

    // The same, on a settings file already open.
    void LoadFrom(const IniFile& SettingsFile);
    void SaveTo(IniFile& SettingsFile, int32_t freqTime) const;
};
