// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The operator's manual's fixed place: the source tree's copy when the
// program runs from its build folder, else the installed copy.
QString fixedHelpFile(const QString& programDir);
