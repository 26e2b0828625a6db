// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology (a screen reader, over AT-SPI on Linux) is told
// of the program's own widgets: the speed buttons are radio buttons, toggles
// or push buttons that can be pressed; the sliders are sliders with a value;
// PUSH TO TALK is a button that offers no press, because a momentary key
// cannot be held through an accessibility action; the top-level windows are
// frames and dialogs; an announcement is a notification. Names are the
// windows' business (setAccessibleName).
// Installed once, before the first window is made.
void installAccessibility();
