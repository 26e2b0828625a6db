// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs work from the event loop once the window has drawn its first frame, so
// that what the window does not need to appear waits until it has; for a
// window that is not drawn at once (one that starts minimised), at the latest
// half a second from now. Not at all if the window goes first.
void afterFirstFrame(QWidget& window, std::function<void()> work);
