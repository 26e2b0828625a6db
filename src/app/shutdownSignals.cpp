// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shutdownSignals.h"

#include "station/lastRelease.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe the handler writes into; a signal handler can reach nothing else.
int signalPipe[2] = {-1, -1};
// A signal written to the pipe and not yet read: the loop may be held up.
volatile sig_atomic_t pending = 0;

constexpr std::size_t handledCount = shutdownSignals.size() + endingSignals.size();
// What each signal did before, put back when the run is over.
std::array<struct sigaction, handledCount> previous{};

bool isEnding(int signal) {
    for (const int ending : endingSignals) {
        if (ending == signal) {
            return true;
        }
    }
    return false;
}

extern "C" void onSignal(int signal, siginfo_t* info, void*) {
    // The kernel's SIGPIPE for the program's own write names the program as
    // its sender; the write itself fails with EPIPE.
    if (signal == SIGPIPE && info != nullptr && info->si_pid == ::getpid()) {
        return;
    }
    const int saved = errno;
    if (pending != 0 && isEnding(signal)) {
        lastRelease::releaseInSignalHandler();
        endAsSignal(signal);
    }
    pending = 1;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void installHandler(int signal, struct sigaction* before) {
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(signal, &action, before);
}

template <typename Each> void forEachSignal(Each each) {
    std::size_t index = 0;
    for (const int signal : shutdownSignals) {
        each(signal, previous[index++]);
    }
    for (const int signal : endingSignals) {
        each(signal, previous[index++]);
    }
}

} // namespace

void endAsSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

ShutdownSignals::ShutdownSignals(std::function<void()> shutdown, std::function<void()> release,
                                 QObject* parent)
    : QObject(parent), shutdown_(std::move(shutdown)), release_(std::move(release)) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::drain);
    forEachSignal([](int signal, struct sigaction& before) { installHandler(signal, &before); });
    // Qt's network module ignores SIGPIPE on its first write to a socket,
    // once: after whatever the loop ran, the handler is put back.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] {
            struct sigaction now {};
            if (::sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_sigaction != onSignal) {
                installHandler(SIGPIPE, nullptr);
            }
        });
    }
}

ShutdownSignals::~ShutdownSignals() {
    if (notifier_ != nullptr) {
        forEachSignal([](int signal, const struct sigaction& before) {
            ::sigaction(signal, &before, nullptr);
        });
    }
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    pending = 0;
}

void ShutdownSignals::drain() {
    char buffer[64];
    int ending = 0;
    bool shutdown = false;
    ssize_t count = 0;
    while ((count = ::read(signalPipe[0], buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            const int signal = static_cast<unsigned char>(buffer[i]);
            if (isEnding(signal)) {
                ending = signal;
            } else {
                shutdown = true;
            }
        }
    }
    if (ending != 0) {
        if (release_) {
            release_();
        }
        endAsSignal(ending);
    }
    pending = 0;
    if (shutdown && shutdown_) {
        shutdown_();
    }
}
