// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/traceWriter.h"

#include "ports/portOpenError.h"
#include "radio/systemError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// A write into a pipe whose reader has gone raises SIGPIPE, which would end
// the program. Held back, the write fails with EPIPE instead; the signal it
// leaves pending on the thread is taken here, so that it never arrives.
void discardPipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec none{};
    while (::sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
}

class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, &saved_);
    }
    ~PipeSignalHeld() {
        discardPipeSignal();
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t saved_;
};

// The writing thread takes no signal at all: the shutdown signals belong to
// the event loop's thread, and SIGPIPE is what the writes must not raise.
class AllSignalsHeld {
public:
    AllSignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &saved_);
    }
    ~AllSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    AllSignalsHeld(const AllSignalsHeld&) = delete;
    AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

private:
    sigset_t saved_;
};

int openTraceFile(const QString& path) {
    // As fopen(path, "w") would: a FIFO waits here for its reader.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw PortOpenError(
            QStringLiteral("cannot open the trace file %1: %2").arg(path, systemError(errno)));
    }
    return fd;
}

// Writes all of bytes to a blocking file; 0 or the errno of the failure.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

std::string writeFailure(const QString& path, int error) {
    const std::string name = path.toStdString();
    if (error == EPIPE) {
        return "the reader of " + name + " has quit (" + std::strerror(error) + ")";
    }
    return "cannot write " + name + ": " + std::strerror(error);
}

} // namespace

TraceWriter::TraceWriter(const QString& path, std::string_view header, std::ostream& warnings)
    : path_(path), warnings_(warnings), file_(openTraceFile(path)),
      wakeUp_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    int error = 0;
    {
        PipeSignalHeld held;
        error = writeAll(file_.get(), header);
    }
    if (error != 0) {
        throw PortOpenError(
            QStringLiteral("cannot write the trace file %1: %2").arg(path, systemError(error)));
    }
    // From here on a pipe that is full makes the thread wait in poll(), where
    // the end can wake it, rather than in write(), where nothing can.
    const int flags = ::fcntl(file_.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file_.get(), F_SETFL, flags | O_NONBLOCK);
    }
    pending_.reserve(bufferBytes);
    AllSignalsHeld held; // inherited by the thread
    thread_ = std::thread([this] { run(); });
}

TraceWriter::~TraceWriter() {
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
        ending_ = true;
        endingSince_ = Clock::now();
    }
    work_.notify_one();
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t told = ::write(wakeUp_.get(), &one, sizeof one);
    thread_.join();
}

bool TraceWriter::accepting() const {
    std::lock_guard lock(mutex_);
    return accepting_;
}

bool TraceWriter::append(std::string_view record) {
    bool wasEmpty = false;
    bool warn = false;
    {
        std::lock_guard lock(mutex_);
        if (!accepting_) {
            return false;
        }
        if (pending_.size() + inFlight_ + record.size() > bufferBytes) {
            accepting_ = false;
            warn = !std::exchange(warned_, true);
        } else {
            wasEmpty = pending_.empty();
            pending_.append(record);
        }
    }
    if (warn) {
        giveWarning(
            "nothing reads " + path_.toStdString() +
            " fast enough: " + std::to_string(bufferBytes >> 20) +
            " MiB of the trace waited for its reader; read it as it comes, or trace to a file");
        return false;
    }
    if (wasEmpty) {
        work_.notify_one();
    }
    return true;
}

void TraceWriter::close(std::string_view last) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
        if (std::exchange(closed_, true) || failed_) {
            return;
        }
        wasEmpty = pending_.empty();
        pending_.append(last);
    }
    if (wasEmpty) {
        work_.notify_one();
    }
}

void TraceWriter::run() {
    std::string out;
    out.reserve(bufferBytes);
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            inFlight_ = 0;
            work_.wait(lock, [this] { return !pending_.empty() || ending_; });
            if (pending_.empty()) {
                return;
            }
            out.clear();
            out.swap(pending_);
            inFlight_ = out.size();
        }
        if (!writeOut(out)) {
            return;
        }
    }
}

bool TraceWriter::writeOut(std::string_view bytes) {
    Clock::time_point lastProgress = Clock::now();
    while (!bytes.empty()) {
        const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            lastProgress = Clock::now();
            std::lock_guard lock(mutex_);
            inFlight_ = bytes.size();
            continue;
        }
        const int error = written < 0 ? errno : EIO;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (!waitUntilWritable(lastProgress)) {
                std::size_t lost = bytes.size();
                {
                    std::lock_guard lock(mutex_);
                    lost += pending_.size();
                }
                stopWithWarning("nothing read " + path_.toStdString() + " for " +
                                std::to_string(endPatience.count()) + " s at the end: the last " +
                                std::to_string(lost) +
                                " bytes of the trace are lost; read it to its end, or trace to "
                                "a file");
                return false;
            }
            continue;
        }
        if (error == EPIPE) {
            discardPipeSignal();
        }
        stopWithWarning(writeFailure(path_, error));
        return false;
    }
    return true;
}

bool TraceWriter::waitUntilWritable(Clock::time_point lastProgress) {
    for (;;) {
        int timeoutMs = -1;
        {
            std::lock_guard lock(mutex_);
            if (ending_) {
                const Clock::time_point giveUp = std::max(lastProgress, endingSince_) + endPatience;
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now());
                if (left.count() <= 0) {
                    return false;
                }
                timeoutMs = static_cast<int>(left.count());
            }
        }
        pollfd ready[2] = {{file_.get(), POLLOUT, 0}, {wakeUp_.get(), POLLIN, 0}};
        const int count = ::poll(ready, 2, timeoutMs);
        if (count < 0 && errno != EINTR) {
            return true; // the next write says what is wrong
        }
        if ((ready[1].revents & POLLIN) != 0) {
            uint64_t told = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeUp_.get(), &told, sizeof told);
        }
        // Writable, or a reader gone or an error, which the write then meets.
        if (ready[0].revents != 0) {
            return true;
        }
    }
}

void TraceWriter::stopWithWarning(const std::string& reason) {
    bool warn = false;
    {
        std::lock_guard lock(mutex_);
        accepting_ = false;
        failed_ = true;
        pending_.clear();
        warn = !std::exchange(warned_, true);
    }
    if (warn) {
        giveWarning(reason);
    }
}

void TraceWriter::giveWarning(const std::string& reason) {
    // In one piece: the other thread may be writing to the same stream.
    warnings_ << "zelvar: warning: tracing stopped, " + reason + '\n';
    warnings_.flush();
}
