#pragma once

#include "radio/stationState.h"

#include <cstdint>

class SettingsFile;

// The station state in the settings file "VESKORA.ini": sections START
// (FREQTIME, FREQMAX, FREQMIN), MEMO (M1 .. M8) and FREQ (R1 .. R8 receive,
// R9 .. R16 transmit).

// Fills the persisted values from the settings file, defaults for what is missing.
void loadSettings(StationState& station);
// Writes the persisted values, FREQTIME taken from startKhz. Throws
// SettingsWriteError ("Unable to write to <path>") at the first key the file
// refuses.
void saveSettings(const StationState& station, int32_t startKhz);

// The same, on a settings file already open.
void loadSettingsFrom(StationState& station, const SettingsFile& file);
void saveSettingsTo(const StationState& station, SettingsFile& file, int32_t startKhz);
