#include "remote/rigctlServer.h"

#include "remote/radioControl.h"

#include <QMetaObject>
#include <utility>

// One connection: its socket, its session and the bytes of a line not yet
// complete. A QObject, so that the server can tell when it is gone.
struct RigctlServer::Client : public QObject {
    Client(QTcpSocket* socket, RadioControl* radio) : socket(socket) {
        const QHostAddress address = socket->peerAddress();
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                 : address.toString();
        peer = host + QLatin1Char(':') + QString::number(socket->peerPort());
        socket->setParent(this);
        if (radio != nullptr) {
            session = std::make_unique<RigctlSession>(*radio);
        }
    }

    QTcpSocket* socket;
    QString peer;
    std::unique_ptr<RigctlSession> session;
    QByteArray input;
    bool waiting = false; // it has bytes that came while commands were held
};

namespace {

// Printable ASCII, the tab and the line ends: anything else is no command.
bool isCommandText(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x20 && byte < 0x7F) || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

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
        auto* client = new Client(socket, radio_);
        client->setParent(this);
        clients_.append(QPointer<QObject>(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, client] { serve(client); });
        connect(socket, &QTcpSocket::disconnected, client, [this, client] {
            clients_.removeAll(QPointer<QObject>(client));
            client->deleteLater();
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
    try {
        runLines(*client);
    } catch (const std::exception& error) {
        errorHandler_(QString::fromUtf8(error.what()));
    } catch (...) {
        errorHandler_(QStringLiteral("Unknown error"));
    }
    serving_ = false;
    if (alive && client->input.contains('\n')) {
        client->waiting = true; // a command failed and left lines behind
    }
    resumeWaiting();
}

bool RigctlServer::runLines(Client& client) {
    client.input += client.socket->readAll();
    qsizetype start = 0; // the first byte not yet run
    for (;;) {
        const qsizetype end = client.input.indexOf('\n', start);
        const qsizetype stop = end < 0 ? client.input.size() : end;
        for (qsizetype i = start; i < stop; ++i) {
            if (!isCommandText(client.input.at(i))) {
                cutOff(client, "it sent bytes that are no command text");
                return false;
            }
        }
        if (stop - start > maxLineBytes) {
            cutOff(client, "it sent a line longer than 4096 bytes");
            return false;
        }
        if (end < 0) {
            client.input.remove(0, start);
            return true;
        }
        const QByteArrayView line(client.input.constData() + start, end - start);
        start = end + 1;
        RigctlSession::Reply reply;
        try {
            reply = client.session->handleLine(line);
        } catch (...) {
            client.input.remove(0, start);
            client.socket->write("RPRT -6\n");
            client.socket->flush();
            throw;
        }
        client.socket->write(reply.text);
        client.socket->flush();
        if (reply.close) {
            clients_.removeAll(QPointer<QObject>(&client));
            client.input.clear();
            client.socket->disconnectFromHost();
            return false;
        }
        if (client.socket->bytesToWrite() > maxUnreadBytes) {
            cutOff(client, "it does not read its replies");
            return false;
        }
    }
}

void RigctlServer::cutOff(Client& client, const char* why) {
    notes_ << "zelvar: rigctl client " << client.peer.toStdString() << " cut off: " << why
           << std::endl;
    clients_.removeAll(QPointer<QObject>(&client));
    client.input.clear();
    client.socket->abort();
    client.deleteLater();
}

void RigctlServer::resumeWaiting() {
    for (const QPointer<QObject>& entry : clients_) {
        auto* client = static_cast<Client*>(entry.data());
        if (client != nullptr && client->waiting) {
            client->waiting = false;
            QMetaObject::invokeMethod(
                this,
                [this, alive = entry] {
                    if (alive) {
                        serve(static_cast<Client*>(alive.data()));
                    }
                },
                Qt::QueuedConnection);
        }
    }
}
