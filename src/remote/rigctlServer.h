#pragma once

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
// its end before the next one starts.
//
// A client is cut off alone, with a note on the note stream, when a line
// grows beyond 4096 bytes, when it sends bytes that belong in no command
// (control characters, NUL, anything above ASCII), or when it lets more
// than 64 KiB of replies pile up unread. A half line left at disconnect
// does nothing.
//
// An error raised by a command's handlers ends that command with
// "RPRT -6" to its client and is handed to the error handler (the program
// shows it as it shows an operator's action's error); while the handler runs
// no other command does.
class RigctlServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxLineBytes = 4096;
    static constexpr qint64 maxUnreadBytes = 64 * 1024;

    explicit RigctlServer(std::ostream& notes = std::cerr, QObject* parent = nullptr);
    ~RigctlServer() override;

    // Listens on 127.0.0.1 and ::1 at port (0: any free port, the same on
    // both). Without IPv6 on the machine, 127.0.0.1 alone serves. On failure
    // says why and listens nowhere.
    bool listen(uint16_t port, QString* why);
    uint16_t port() const;
    // "127.0.0.1:4532 and [::1]:4532"
    QString where() const;

    // Commands wait until the radio is there; nullptr cuts off every client.
    void setRadio(RadioControl* radio);
    // Where the text of an error a command raised goes (by default, to the
    // note stream).
    void setErrorHandler(std::function<void(const QString&)> handler);

private:
    struct Client;

    void accept(QTcpServer* listener);
    void serve(Client* client);
    // Runs the client's complete lines; false once it was cut off or left.
    bool runLines(Client& client);
    void cutOff(Client& client, const char* why);
    void resumeWaiting();

    std::ostream& notes_;
    std::function<void(const QString&)> errorHandler_;
    std::unique_ptr<QTcpServer> ipv4_;
    std::unique_ptr<QTcpServer> ipv6_;
    RadioControl* radio_ = nullptr;
    bool serving_ = false;
    QList<QPointer<QObject>> clients_;
};
