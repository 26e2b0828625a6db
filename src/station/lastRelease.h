// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class TransmitterGuard;

// The run's transmitter guard, for what ends the process without unwinding
// the stack that holds it: exit() called by Qt or a library (Qt's X11
// plugin does when the X server goes away), _exit() called by one (Qt's
// Wayland plugin does when the compositor goes away), and the signals that
// end the process. The one process-wide pointer to it lives here; the guard
// sets it while it lives.
//
// exit() runs the guard's releaseAtEnd() (the port and the station live on
// in main()'s frame until then). _exit() and the signal handlers run its
// releaseInSignalHandler(), since they may come from any thread or from a
// signal handler. A child process (a fork that has not yet run another
// program) releases nothing: the port is its parent's.
namespace lastRelease {

void setGuard(TransmitterGuard* guard);
// Only the guard that is set is cleared.
void clearGuard(TransmitterGuard* guard);

// From a signal handler: the guard's release in a signal handler, when a
// guard is set and this is its process.
void releaseInSignalHandler() noexcept;

} // namespace lastRelease
