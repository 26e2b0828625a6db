// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/rigctlServer.h"

#include "station/radioControl.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// "127.0.0.1:40000" or "[::1]:40000": the peer as it was when it connected.
// A client that has already gone (reset its connection while it waited to be
// taken) leaves a socket that no longer names its peer to getpeername(),
// while the kernel still tells it as SO_PEERNAME, given room for exactly
// the address of the socket's family.
QString peerOf(const QTcpSocket& socket) {
    sockaddr_storage address{};
    socklen_t length = socket.localAddress().protocol() == QAbstractSocket::IPv6Protocol
                           ? sizeof(sockaddr_in6)
                           : sizeof(sockaddr_in);
    QHostAddress host = socket.peerAddress();
    quint16 port = socket.peerPort();
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERNAME, &address,
                     &length) == 0) {
        host.setAddress(reinterpret_cast<const sockaddr*>(&address));
        if (address.ss_family == AF_INET) {
            port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
        } else if (address.ss_family == AF_INET6) {
            port = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
        }
    }
    const QString shown = host.protocol() == QAbstractSocket::IPv6Protocol
                              ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                              : host.toString();
    return shown + QLatin1Char(':') + QString::number(port);
}

// No control characters but the tab and the line ends: NUL, escape and the
// like come only from something that is not sending text. Bytes above ASCII
// pass; the session refuses what they are in.
bool isText(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte != 0x7F) || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// One connection: its socket, its session and the bytes of a line not yet
// complete. A QObject, so that the server can tell when it is gone.
struct RigctlServer::Client : public QObject {
    Client(QTcpSocket* socket, RadioControl* radio) : socket(socket), peer(peerOf(*socket)) {
        socket->setParent(this);
        if (radio != nullptr) {
            session = std::make_unique<RigctlSession>(*radio);
        }
    }

    QTcpSocket* socket;
    QString peer;
    std::unique_ptr<RigctlSession> session;
    QByteArray input;
    bool waiting = false;   // it has lines to run once the command running now ends
    bool scheduled = false; // its next turn is queued in the event loop
    bool gone = false;      // its connection has closed: its last lines, then its departure
    bool ended = false;     // cut off, quit or dropped: nothing more runs for it
};

RigctlServer::RigctlServer(std::ostream& notes, QObject* parent)
    : QObject(parent), notes_(notes), errorHandler_([this](const QString& text) {
          notes_ << "zelvar: rigctl: " << text.toStdString() << std::endl;
      }) {}

void RigctlServer::setErrorHandler(std::function<void(const QString&)> handler) {
    errorHandler_ = std::move(handler);
}

RigctlServer::~RigctlServer() {
    setRadio(nullptr);
}

bool RigctlServer::listen(uint16_t port, QString* why) {
    auto ipv4 = std::make_unique<QTcpServer>();
    if (!ipv4->listen(QHostAddress::LocalHost, port)) {
        *why =
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(ipv4->errorString());
        return false;
    }
    auto ipv6 = std::make_unique<QTcpServer>();
    if (!ipv6->listen(QHostAddress::LocalHostIPv6, ipv4->serverPort())) {
        if (ipv6->serverError() == QAbstractSocket::AddressInUseError) {
            *why = QStringLiteral("cannot listen on [::1]:%1: %2")
                       .arg(ipv4->serverPort())
                       .arg(ipv6->errorString());
            return false;
        }
        ipv6.reset(); // no IPv6 loopback here
    }
    ipv4_ = std::move(ipv4);
    ipv6_ = std::move(ipv6);
    for (QTcpServer* listener : {ipv4_.get(), ipv6_.get()}) {
        if (listener != nullptr) {
            connect(listener, &QTcpServer::newConnection, this,
                    [this, listener] { accept(listener); });
        }
    }
    return true;
}

uint16_t RigctlServer::port() const {
    return ipv4_ ? ipv4_->serverPort() : 0;
}

QString RigctlServer::where() const {
    QString text = QStringLiteral("127.0.0.1:%1").arg(port());
    if (ipv6_) {
        text += QStringLiteral(" and [::1]:%1").arg(port());
    }
    return text;
}

void RigctlServer::setRadio(RadioControl* radio) {
    if (radio == nullptr) {
        for (const QPointer<QObject>& entry : std::exchange(clients_, {})) {
            if (auto* client = static_cast<Client*>(entry.data())) {
                client->ended = true;
                client->socket->abort();
                delete client;
            }
        }
    }
    radio_ = radio;
}

void RigctlServer::accept(QTcpServer* listener) {
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        if (radio_ == nullptr) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The lines beyond what is read ahead wait in the socket, so that a
        // client sending without end holds only its own connection up.
        socket->setReadBufferSize(maxReadAheadBytes);
        auto* client = new Client(socket, radio_);
        client->setParent(this);
        clients_.append(QPointer<QObject>(client));
        // A client with a turn queued reads its new bytes in that turn: a
        // second turn of its own would take the others' place.
        connect(socket, &QTcpSocket::readyRead, this, [this, client] {
            if (!client->scheduled) {
                serve(client);
            }
        });
        // The socket forgets what it holds once it has closed: a client's last
        // lines are kept, as no more can follow them. A connection the client
        // reset is closed already, and held nothing it could still give.
        connect(socket, &QTcpSocket::readChannelFinished, client, [client] {
            if (client->socket->isOpen()) {
                client->input += client->socket->readAll();
            }
        });
        connect(socket, &QTcpSocket::disconnected, client, [this, client] {
            if (client->ended) {
                client->deleteLater();
                return;
            }
            client->gone = true;
            if (!client->scheduled) {
                serve(client);
            }
        });
        // Lines may already be waiting.
        serve(client);
    }
}

void RigctlServer::serve(Client* client) {
    if (serving_) {
        client->waiting = true;
        return;
    }
    QPointer<QObject> alive(client);
    serving_ = true;
    bool more = false;
    try {
        more = runLines(*client);
    } catch (const std::exception& error) {
        errorHandler_(QString::fromUtf8(error.what()));
        more = true; // the lines after the failed one
    } catch (...) {
        errorHandler_(QStringLiteral("Unknown error"));
        more = true;
    }
    serving_ = false;
    if (alive && more) {
        client->waiting = true;
    }
    resumeWaiting();
}

bool RigctlServer::runLines(Client& client) {
    QTcpSocket& socket = *client.socket;
    const qint64 room = maxReadAheadBytes - client.input.size();
    if (room > 0 && socket.isOpen()) { // closed once the client has gone
        client.input += socket.read(room);
    }
    qsizetype start = 0; // the first byte not yet run
    const auto keepRest = [&] { client.input.remove(0, start); };
    QElapsedTimer turn;
    turn.start();
    for (int lines = 0;; ++lines) {
        const qsizetype end = client.input.indexOf('\n', start);
        const qsizetype stop = end < 0 ? client.input.size() : end;
        for (qsizetype i = start; i < stop; ++i) {
            if (!isText(client.input.at(i))) {
                cutOff(client, "it sent bytes that are no command text");
                return false;
            }
        }
        if (stop - start > maxLineBytes) {
            cutOff(client, "it sent a line longer than 4096 bytes");
            return false;
        }
        if (end < 0 || lines == linesPerTurn || turn.nsecsElapsed() > maxTurnNanoseconds) {
            keepRest();
            const bool more = end >= 0 || socket.bytesAvailable() > 0;
            if (client.gone && !more) {
                depart(client);
                return false;
            }
            if (!client.gone) {
                socket.flush();
            }
            return more;
        }
        const QByteArrayView line(client.input.constData() + start, end - start);
        start = end + 1;
        QByteArray reply;
        bool close = false;
        try {
            close = client.session->handleLine(line, reply);
        } catch (...) {
            keepRest();
            if (!client.gone) {
                socket.write(reply + "RPRT -6\n");
                socket.flush();
            }
            throw;
        }
        if (!client.gone) {
            socket.write(reply); // a client that has gone hears nothing
        }
        if (close) {
            client.ended = true;
            clients_.removeAll(QPointer<QObject>(&client));
            client.input.clear();
            if (client.gone) {
                client.deleteLater();
            } else {
                socket.disconnectFromHost(); // once the reply is out; then it goes
            }
            return false;
        }
        if (socket.bytesToWrite() > maxUnreadBytes) {
            socket.flush(); // what the client's side still takes
            if (socket.bytesToWrite() > maxUnreadBytes) {
                cutOff(client, "it does not read its replies");
                return false;
            }
        }
    }
}

void RigctlServer::cutOff(Client& client, const char* why) {
    notes_ << "zelvar: rigctl client " << client.peer.toStdString() << " cut off: " << why
           << std::endl;
    client.ended = true;
    clients_.removeAll(QPointer<QObject>(&client));
    client.input.clear();
    client.socket->abort();
    client.deleteLater();
}

void RigctlServer::depart(Client& client) {
    client.ended = true;
    clients_.removeAll(QPointer<QObject>(&client));
    client.deleteLater();
    client.session->leave();
}

void RigctlServer::resumeWaiting() {
    for (const QPointer<QObject>& entry : clients_) {
        auto* client = static_cast<Client*>(entry.data());
        if (client == nullptr || !client->waiting) {
            continue;
        }
        client->waiting = false;
        if (client->scheduled) {
            continue;
        }
        client->scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this, alive = entry] {
                if (auto* waiting = static_cast<Client*>(alive.data())) {
                    waiting->scheduled = false;
                    serve(waiting);
                }
            },
            Qt::QueuedConnection);
    }
}
