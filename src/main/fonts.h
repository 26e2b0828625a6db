#pragma once

#include <QFont>

// The window fonts: "MS Sans Serif" and "Tahoma" from Debian's fonts-wine
// folder, loaded into the application's font database at start; a common
// sans-serif stands in where they are missing.
void LoadStationFonts();

// A font of the given family and height in pixels.
QFont StationFont(const QString& family, int pixelHeight, bool bold = false);
