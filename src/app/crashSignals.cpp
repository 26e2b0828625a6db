// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/crashSignals.h"

#include "station/lastRelease.h"

#include <array>
#include <csignal>

namespace {

constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Room for the handler, the port's release and a few lines on standard error.
alignas(16) char handlerStack[64 * 1024];

extern "C" void onCrash(int signal) {
    lastRelease::releaseInSignalHandler();
    // The disposition is the default again (SA_RESETHAND): the signal, still
    // blocked in here, ends the process once the handler returns. A fault
    // would come again anyway at the same instruction; one sent comes once.
    ::raise(signal);
}

} // namespace

void installCrashSignals() {
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : crashSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}
