// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The window fonts: "MS Sans Serif" and "Tahoma" from Debian's fonts-wine
// folder, loaded into the application's font database at start; a common
// sans-serif stands in where they are missing.
void loadWindowFonts();

// The two faces the windows are drawn in.
inline const QString sansSerifFace = QStringLiteral("MS Sans Serif");
inline const QString tahomaFace = QStringLiteral("Tahoma");

// A font of the given family and height in pixels.
QFont windowFont(const QString& family, int pixelHeight, bool bold = false);
