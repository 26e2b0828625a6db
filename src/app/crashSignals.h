// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (a failed assertion, an
// exception nobody caught) make a last release of the transmitter from
// their handler, as far as the link allows it there (lastRelease.h), then
// end the process as they would have (with a core dump where the system
// makes one). On the main thread the handler runs on a stack of its own, so
// that a stack overflow there still reaches it. For the whole process.
void installCrashSignals();
