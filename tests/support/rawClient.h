// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A bare TCP client on a non-blocking socket, for a server that runs in the
// same thread: every wait pumps the event loop so that the server can work.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class RawClient {
public:
    // "127.0.0.1" or "::1".
    RawClient(const char* address, uint16_t port) {
        const bool six = QByteArray(address).contains(':');
        fd_ = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (six) {
            sockaddr_in6 peer{};
            peer.sin6_family = AF_INET6;
            peer.sin6_port = htons(port);
            ::inet_pton(AF_INET6, address, &peer.sin6_addr);
            connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        } else {
            sockaddr_in peer{};
            peer.sin_family = AF_INET;
            peer.sin_port = htons(port);
            ::inet_pton(AF_INET, address, &peer.sin_addr);
            connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~RawClient() { close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }

    // Sends everything unless the server ends the connection first; false then.
    bool send(const QByteArray& bytes, int timeoutMs = 20000) {
        qsizetype sent = 0;
        QDeadlineTimer deadline(timeoutMs);
        while (sent < bytes.size() && !deadline.hasExpired()) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            } else {
                pump();
            }
        }
        return sent == bytes.size();
    }

    // Reads until text ends with `until` (or the server closes, or time is up).
    QByteArray receive(const QByteArray& until, int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && !closedByServer_ &&
               !(received_.endsWith(until) && !until.isEmpty())) {
            readSome();
        }
        return std::exchange(received_, {});
    }

    // True once the server has ended the connection (reading what is left).
    bool waitClosed(int timeoutMs = 20000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && !closedByServer_) {
            readSome();
        }
        return closedByServer_;
    }

    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    static void pump() {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }

    void readSome() {
        char buffer[65536];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received_.append(buffer, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            closedByServer_ = true;
        } else {
            pump();
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closedByServer_ = false;
    QByteArray received_;
};
