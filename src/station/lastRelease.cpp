// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/lastRelease.h"

#include "station/transmitterGuard.h"

#include <atomic>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<TransmitterGuard*> runGuard{nullptr};
std::atomic<pid_t> guardProcess{0};

TransmitterGuard* guardOfThisProcess() {
    TransmitterGuard* guard = runGuard.load();
    return guard != nullptr && guardProcess.load() == ::getpid() ? guard : nullptr;
}

extern "C" void releaseAtExit() {
    if (TransmitterGuard* guard = guardOfThisProcess()) {
        guard->releaseAtEnd();
    }
}

} // namespace

namespace lastRelease {

void setGuard(TransmitterGuard* guard) {
    [[maybe_unused]] static const bool registered = std::atexit(releaseAtExit) == 0;
    guardProcess.store(::getpid());
    runGuard.store(guard);
}

void clearGuard(TransmitterGuard* guard) {
    runGuard.compare_exchange_strong(guard, nullptr);
}

void releaseInSignalHandler() noexcept {
    if (TransmitterGuard* guard = guardOfThisProcess()) {
        guard->releaseInSignalHandler();
    }
}

} // namespace lastRelease

// _exit() ends the process at once, past every atexit handler; a library
// that calls it (Qt's Wayland plugin, when the compositor is gone) would
// leave the transmitter keyed. The program's own definition comes before
// the C library's for every library loaded into it (the link exports it:
// src/app/CMakeLists.txt); the C library's own exit() does not come here.
// The C library's declaration says it does not return; nor does this.
extern "C" void _exit(int status) {
    lastRelease::releaseInSignalHandler();
    for (;;) {
        ::syscall(SYS_exit_group, status);
    }
}
