// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The files the program reads besides itself, at fixed places: when it runs
// from its build folder, the manual and the remote-control module built
// beside it; else the installed ones.
QString fixedHelpFile(const QString& programDir);
QString fixedRigctlModule(const QString& programDir);
