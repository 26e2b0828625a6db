// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/stationState.h"

#include <QString>
#include <cstdint>

class SettingsText;

// The station state in the settings file "VESKORA.ini": sections START
// (FREQTIME, FREQMAX, FREQMIN), MEMO (M1 .. M8) and FREQ (R1 .. R8 receive,
// R9 .. R16 transmit).

// Fills the persisted values from the settings file, defaults for what is
// missing. A file that is there but cannot be read gives the defaults too,
// and is marked in the station state so that no save replaces it; the text
// returned then says so, with the reason and the cure. Empty when the file
// was read or is not there. What the load needed goes back to the system.
QString loadSettings(StationState& station);
// Writes the persisted values, FREQTIME taken from startKhz, in one replace
// of the whole file: all of them reach the disk or none. Throws
// SettingsWriteError ("Unable to write to <path>", then the reason) when the
// file is refused or its encoding cannot hold a name; the file is then as it
// was. The file a run could not read at its start is refused as well, for
// as long as it is there.
void saveSettings(const StationState& station, int32_t startKhz);

// The same on a settings file's text in memory. saveSettingsTo throws
// SettingsEncodingError for a name the text's encoding cannot hold.
void loadSettingsFrom(StationState& station, const SettingsText& text);
void saveSettingsTo(const StationState& station, SettingsText& text, int32_t startKhz);
