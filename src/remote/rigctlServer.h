// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/remoteServer.h"
#include "remote/rigctlSession.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

class RadioControl;

// The remote-control server: Hamlib's NET rigctl protocol on the loopback
// addresses 127.0.0.1 and ::1 only, on the GUI thread, for any number of
// clients at once. Each client has its own session; every command runs to
// its end before the next one starts. A client runs at most linesPerTurn
// lines, and no more once maxTurnNanoseconds have gone by, before the event
// loop gets its turn again (the poll, the window, the other clients), so
// that one pipelining thousands of lines delays no one else by more than
// that; the rest of its lines wait in its socket.
//
// A client is cut off alone, with a note on the note stream, when a line
// grows beyond 4096 bytes, when it sends bytes that belong in no text
// (control characters other than the tab and the line ends, NUL, DEL), or
// when it lets more than 64 KiB of replies pile up unread. A byte above
// ASCII is text in some other encoding: the command it is in is refused,
// the connection stays. A half line left at disconnect does nothing.
//
// An error raised by a command's handlers ends that command with
// "RPRT -6" to its client and is handed to the error handler (the program
// shows it as it shows an operator's action's error); while the handler runs
// no other command does.
class RigctlServer : public QObject, public RemoteServer {
    Q_OBJECT
public:
    static constexpr qsizetype maxLineBytes = 4096;
    static constexpr qint64 maxUnreadBytes = 64 * 1024;
    static constexpr int linesPerTurn = 32;
    static constexpr qint64 maxTurnNanoseconds = 5'000'000;
    // What is read ahead of the lines being run; the rest stays in the socket.
    static constexpr qint64 maxReadAheadBytes = 64 * 1024;

    explicit RigctlServer(std::ostream& notes = std::cerr, QObject* parent = nullptr);
    ~RigctlServer() override;

    // Listens on 127.0.0.1 and ::1 at port (0: any free port, the same on
    // both). Without IPv6 on the machine, 127.0.0.1 alone serves. On failure
    // says why and listens nowhere.
    bool listen(uint16_t port, QString* why) override;
    uint16_t port() const;
    // "127.0.0.1:4532 and [::1]:4532"
    QString where() const override;

    // Commands wait until the radio is there; nullptr cuts off every client.
    void setRadio(RadioControl* radio) override;
    // Where the text of an error a command raised goes (by default, to the
    // note stream).
    void setErrorHandler(std::function<void(const QString&)> handler) override;

private:
    struct Client;

    void accept(QTcpServer* listener);
    void serve(Client* client);
    // Runs up to linesPerTurn of the client's complete lines; true when it
    // has more to run.
    bool runLines(Client& client);
    void cutOff(Client& client, const char* why);
    // A client whose connection closed, once its last lines have run.
    void depart(Client& client);
    void resumeWaiting();

    std::ostream& notes_;
    std::function<void(const QString&)> errorHandler_;
    std::unique_ptr<QTcpServer> ipv4_;
    std::unique_ptr<QTcpServer> ipv6_;
    RadioControl* radio_ = nullptr;
    bool serving_ = false;
    QList<QPointer<QObject>> clients_;
};
