// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>

// Why the window cannot open at all, told before Qt would abort on it: no
// X display and no Wayland display for the platforms that need one. Empty
// when a display may be there (or the platform, offscreen say, needs none);
// whether a display that is named answers is Qt's to find out.
QString missingDisplayReason(const QProcessEnvironment& environment);

// Whether a window the program opens is seen by a person at a desktop: the
// platform Qt is to use is X11 with an X server that answers, or Wayland
// with its display there. Not for offscreen, vnc and the like, nor for a
// DISPLAY left set where no X server listens.
bool desktopDisplayThere(const QProcessEnvironment& environment);
