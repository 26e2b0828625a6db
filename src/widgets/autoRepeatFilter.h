// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/autoRepeatRule.h"

class QKeyEvent;

// Tells the operator's own key presses and releases from those the X
// server's auto-repeat makes, for a widget whose key must stay held exactly
// as long as the operator holds it. On X11 a release the toolkit did not mark
// as a repeat is checked against the server's keymap; on other platforms
// (Wayland, offscreen) the toolkit's mark is all there is.
class AutoRepeatFilter {
public:
    // False for the leftover press of a repeat pair whose release already
    // ended the hold.
    bool acceptPress(const QKeyEvent& event);
    // False for an auto-repeat release: the key is still held.
    bool acceptRelease(const QKeyEvent& event);

private:
    AutoRepeatRule rule_;
};

// Whether the key with this X keycode is down on the X server now; nothing
// when the platform is not X11 or the server cannot be asked.
std::optional<bool> keyDownOnXServer(uint32_t keycode);
