// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A start that fails has said why on standard error; at a desktop the same
// reason is shown in the program's error box too (a stop icon, OK,
// captioned with the application's title), since a start from the desktop's
// menu has nobody reading standard error. Returns once the box is closed, or
// at once where there is no desktop display. Makes the application for the
// box when there is none yet.
void showStartFailure(int& argc, char** argv, const QString& reason);
