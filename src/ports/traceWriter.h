// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/descriptor.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

// Carries a trace's bytes to its file on a thread of its own, so that a
// file or pipe that takes them slowly, or not at all, never holds up the
// port being traced: the port's side only appends to a bounded buffer.
//
// The trace stops, with one warning on the warning stream for the whole
// run, when the file cannot be written (a full disk, a pipe whose reader
// has quit), when the buffer is full because the reader falls behind, or
// when at the end the reader takes nothing for a while. What was taken
// before a full buffer still goes out; the end waits for it.
class TraceWriter {
public:
    // How much of the trace may wait for a slow reader.
    static constexpr std::size_t bufferBytes = std::size_t{1} << 20;
    // How long the end waits for a reader that takes nothing.
    static constexpr std::chrono::seconds endPatience{2};

    // Opens (creates or empties) the file and writes the header there and
    // then; either failing throws PortOpenError.
    TraceWriter(const QString& path, std::string_view header, std::ostream& warnings);
    // Writes out what is still buffered, as long as the file takes it.
    ~TraceWriter();

    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // False once nothing more is taken: the trace stopped or was closed.
    bool accepting() const;
    // Takes one whole record; false when it was not taken, the trace having
    // stopped now (the buffer full) or before.
    bool append(std::string_view record);
    // Takes the trace's last words, room or not (they are short), unless
    // the file cannot be written any more; nothing is taken after them.
    void close(std::string_view last);

private:
    void run();
    // False when the trace has stopped on the way (said then).
    bool writeOut(std::string_view bytes);
    // False when the end has waited long enough for a reader taking nothing.
    bool waitUntilWritable(std::chrono::steady_clock::time_point lastProgress);
    void stopWithWarning(const std::string& reason);
    void giveWarning(const std::string& reason);

    QString path_;
    std::ostream& warnings_;
    Descriptor file_;
    Descriptor wakeUp_; // told when the end begins, to stop waiting on the file

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::string pending_;      // appended, not yet handed to the thread
    std::size_t inFlight_ = 0; // handed to the thread, not yet written
    bool accepting_ = true;
    bool closed_ = false; // the last words are in
    bool failed_ = false; // nothing reaches the file any more
    bool ending_ = false; // the owner is going: write what is left, then end
    std::chrono::steady_clock::time_point endingSince_;
    bool warned_ = false; // the run's one warning has been given
    std::thread thread_;
};
