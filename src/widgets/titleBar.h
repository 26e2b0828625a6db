// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What a window's title bar offers, told to the window manager so that it
// draws those buttons and no others, and offers nothing else (no resizing,
// no maximising). Qt's own window flags cannot say it: without a minimise,
// maximise or close button they leave every function to the window manager,
// and with any of them they add resizing, which it draws as a maximise button.
enum class TitleBar {
    Plain,              // no buttons: the window cannot be closed from its title bar
    SystemMenu,         // the system menu and the close box
    SystemMenuMinimise, // ... and the minimise button
};

// Applies to every showing of window from now on; on platforms other than
// X11 (Wayland) the window's flags alone speak.
void setTitleBar(QWidget& window, TitleBar bar);
