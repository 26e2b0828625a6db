// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Puts a top-level window in the middle of its screen's available area.
void centreOnScreen(QWidget& window);

// Centres a dialog the first time the program shows it; later showings find
// it where the operator last left it.
void centreOnFirstShow(QWidget& window);
