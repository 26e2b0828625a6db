// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A file descriptor that is closed however the work on it ends.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Takes fd over, closing the one held before.
    void reset(int fd = -1);
    // Closing reports what a network file system kept back until now.
    bool close();

private:
    int fd_;
};

// Writes all of bytes at the start of the file, however many writes it takes;
// false with errno set when one fails.
bool writeAll(int fd, const QByteArray& bytes);
