// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Draws the keyboard focus in window from the start and whatever moved it
// there, as the original platform draws its focus rectangle. Qt's styles
// show it only after Tab has moved the focus, and hide it again when a click
// or the program moves it; then the operator cannot tell whether a letter
// will key the transmitter (PUSH TO TALK focused) or do nothing (the slider).
void showKeyboardFocusAlways(QWidget& window);
