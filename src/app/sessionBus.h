// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps the run from starting a session bus of its own. Without one,
// libdbus would launch one for the first connection (Qt's accessibility
// bridge makes it at start-up): dbus-launch and a dbus-daemon, tied to the X
// display, that outlive the program until the X server ends. With no session
// bus there is no screen reader to serve either. The bus named in
// DBUS_SESSION_BUS_ADDRESS, or the user's bus at $XDG_RUNTIME_DIR/bus, is
// used as it is. Call before the application is made.
void keepFromLaunchingSessionBus();
