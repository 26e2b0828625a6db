// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Tells the operator, in the window, of a problem found while the program
// started (a settings file it could not read): once window has drawn its
// first frame, a box with a stop icon and an OK button, captioned with the
// application's title, that waits for nobody, so that the window, its timers
// and the signals carry on while it is up. Nothing for an empty problem.
void showStartProblem(QWidget& window, const QString& problem);
