// SPDX-License-Identifier: GPL-3.0-or-later
// Remote-control clients that send their lines and go, on the real program:
// closed as a client closes when it is done, or reset, as one does that
// leaves replies unread; some gone before the program took their
// connection. A normal departure says nothing; a cut-off note names the
// client as it connected.
#include "support/programRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client that connects, sends bytes and goes at once; its local port, 0
// when it could not connect.
uint16_t sendAndGo(uint16_t port, const QByteArray& bytes, bool reset) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return 0;
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    [[maybe_unused]] const ssize_t sent =
        ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    if (reset) {
        // Closed with no lingering: the connection is reset, not ended.
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(fd);
    return ntohs(local.sin_port);
}

} // namespace

class RigctlDisconnectTest : public QObject {
    Q_OBJECT
private slots:
    void clientsThatGo_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("cutOff"); // what they send is no command text
        const QByteArray commands = QByteArray("f\nt\n\\get_dcd\n").repeated(20);
        QTest::newRow("lines, then closed") << commands << false << false;
        QTest::newRow("lines, then reset") << commands << true << false;
        QTest::newRow("no command text, then reset") << commands + "\x01\x02\n" << true << true;
    }

    void clientsThatGo() {
        QFETCH(QByteArray, lines);
        QFETCH(bool, reset);
        QFETCH(bool, cutOff);
        QTemporaryDir folder;
        const uint16_t tcpPort = programRun::freePort();
        programRun::ProgramRun run(
            folder.path(), QString(), {},
            {QStringLiteral("--port=sim"), QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
        programRun::Remote remote;
        QVERIFY2(remote.connect(tcpPort), qPrintable(run.errors()));
        QVERIFY(programRun::startedUp(remote));

        QList<uint16_t> clients;
        for (int i = 0; i < 100; ++i) {
            const uint16_t client = sendAndGo(tcpPort, lines, reset);
            QVERIFY(client != 0);
            clients << client;
        }
        // The program has taken every client once a later one is answered.
        QTest::qWait(2000);
        QCOMPARE(remote.ask(QStringLiteral("f")), QStringLiteral("27200000"));
        QCOMPARE(run.stop(), 0);

        const QString errors = run.errors();
        QVERIFY2(!errors.contains(QStringLiteral("QIODevice")), qPrintable(errors));
        const QRegularExpression note(QStringLiteral("rigctl client (\\S*) cut off"));
        QStringList named;
        for (const QRegularExpressionMatch& match : note.globalMatch(errors)) {
            named << match.captured(1);
        }
        if (!cutOff) {
            QCOMPARE(named, QStringList());
            return;
        }
        QCOMPARE(named.size(), clients.size());
        for (const uint16_t client : clients) {
            QVERIFY2(named.contains(QStringLiteral("127.0.0.1:%1").arg(client)),
                     qPrintable(named.join(QLatin1Char('\n'))));
        }
    }
};

QTEST_GUILESS_MAIN(RigctlDisconnectTest)
#include "rigctlDisconnectTest.moc"
