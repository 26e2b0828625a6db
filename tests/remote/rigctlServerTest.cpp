// SPDX-License-Identifier: GPL-3.0-or-later
// The server on raw sockets: what each kind of client gets, that a bad one
// is cut off alone with a note, and that the others are served meanwhile.
#include "remote/rigctlServer.h"
#include "support/rawClient.h"
#include "support/stationCoreFixture.h"

#include <QtTest>
#include <sstream>

class RigctlServerTest : public QObject {
    Q_OBJECT
private slots:
    void oneClient_data();
    void oneClient();
    void departure_data();
    void departure();
    void manyClientsAtOnce();
    void bothLoopbackAddresses();
    void takenPortIsRefused();
    void portErrorEndsTheCommandAlone();
};

namespace {

// A port that works until it is told to fail.
class BreakablePort : public Port {
public:
    void writeData(uint8_t value) override {
        if (broken) {
            throw std::runtime_error("Unable to write to the port");
        }
        inner.writeData(value);
    }
    uint8_t readStatus() override { return inner.readStatus(); }
    QString description() const override { return QStringLiteral("breakable"); }

    RecorderPort inner;
    bool broken = false;
};

// The station on 27200 kHz with the server listening on a free port. The
// errors its commands raise are kept, where the program shows them in its
// error box.
struct Served {
    explicit Served(Port* backend = nullptr) : station({}, backend) {
        station.tick();
        station.log();
        QString why;
        listening = server.listen(0, &why);
        server.setRadio(station.core.get());
        server.setErrorHandler([this](const QString& text) { errors << text; });
    }
    QStringList log() { return station.log(); }

    CoreStation station;
    QStringList errors;
    std::ostringstream notes;
    RigctlServer server{notes};
    bool listening = false;
};

} // namespace

void RigctlServerTest::oneClient_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply"); // what comes back before anything else
    QTest::addColumn<bool>("cutOff");
    QTest::addColumn<QString>("note"); // on the note stream, or nothing
    QTest::addColumn<QStringList>("log");

    QTest::newRow("unknown command")
        << QByteArray("xyz\n") << QByteArray("RPRT -11\n") << false << "" << QStringList{};
    QTest::newRow("two commands in one packet")
        << QByteArray("F 27205000\nf\n") << QByteArray("RPRT 0\n27205000\n") << false << ""
        << QStringList{"rx 27205"};
    QTest::newRow("a command, then half a line and gone")
        << QByteArray("F 27205000\nF 2730") << QByteArray("RPRT 0\n") << false << ""
        << QStringList{"rx 27205"};
    // Each round: the VFO tuned, then channel 3 clicked from it (passing
    // channel 8); the next F comes back to the VFO.
    QStringList rounds;
    for (int i = 0; i < 50; ++i) {
        rounds << "rx 27205"
               << "rx 27080"
               << "rx 27030";
    }
    QTest::newRow("pipelined lines, one answer each, in order")
        << QByteArray("F 27205000\nf\nE 3\ne\nv\n").repeated(50)
        << QByteArray("RPRT 0\n27205000\nRPRT 0\n3\nMEM\n").repeated(50) << false << "" << rounds;
    QTest::newRow("a line of 4096 bytes is still a line")
        << QByteArray(4096, 'F') + '\n'
        << QByteArray("RPRT -1\n") << false << "" << QStringList{};
    QTest::newRow("a byte above ASCII refuses its command alone")
        << QByteArray("F 2720\xe9\n\xc3\xa9\nf\n") << QByteArray("RPRT -1\nRPRT -11\n27200000\n")
        << false << "" << QStringList{};
    QTest::newRow("a line of 1 MB") << QByteArray(1 << 20, 'F') << QByteArray() << true
                                    << "it sent a line longer than 4096 bytes" << QStringList{};
    QTest::newRow("NUL bytes") << QByteArray("f\0\0f\n", 5) << QByteArray() << true
                               << "it sent bytes that are no command text" << QStringList{};
    QTest::newRow("control bytes after a command, in the same line")
        << QByteArray("F 27205000\x01\x1b\n") << QByteArray() << true
        << "it sent bytes that are no command text" << QStringList{};
    QTest::newRow("sends without reading")
        << QByteArray("\\dump_state\n").repeated(400000) << QByteArray() << true
        << "it does not read its replies" << QStringList{};
}

void RigctlServerTest::oneClient() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    QFETCH(bool, cutOff);
    QFETCH(QString, note);

    Served served;
    QVERIFY(served.listening);
    RawClient bystander("127.0.0.1", served.server.port());
    RawClient client("127.0.0.1", served.server.port());
    QVERIFY(bystander.connected() && client.connected());

    client.send(sent);
    if (cutOff) {
        QVERIFY(client.waitClosed());
    } else {
        QCOMPARE(client.receive(reply), reply);
        client.close(); // with any half line still unsent
    }
    QTEST(served.log(), "log");
    QVERIFY(bystander.send("\\get_powerstat\n"));
    QCOMPARE(bystander.receive("\n"), QByteArray("1\n"));

    const QString notes = QString::fromStdString(served.notes.str());
    if (note.isEmpty()) {
        QCOMPARE(notes, QString());
    } else {
        QVERIFY2(notes.startsWith(QStringLiteral("zelvar: rigctl client 127.0.0.1:")),
                 qPrintable(notes));
        QVERIFY2(notes.endsWith(QStringLiteral(" cut off: ") + note + '\n'), qPrintable(notes));
        QCOMPARE(notes.count('\n'), 1);
    }
}

// What a client sent before its connection closed runs to the end, and a
// choice of VFO or memory it left standing is its last word.
void RigctlServerTest::departure_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("quits"); // with q, reading its answers; else it just closes
    QTest::addColumn<QStringList>("log");

    QByteArray lines;
    QStringList loads;
    for (int i = 0; i < 100; ++i) {
        lines += i % 2 == 0 ? "F 27205000\n" : "F 27210000\n";
        loads << (i % 2 == 0 ? "rx 27205" : "rx 27210");
    }
    // M1 from the VFO passes channel 8, as the operator's click does.
    QTest::newRow("many lines, then closed") << lines << false << loads;
    QTest::newRow("V MEM, then closed")
        << QByteArray("V MEM\n") << false << QStringList{"rx 27080", "rx 27010"};
    QTest::newRow("V MEM, then q")
        << QByteArray("V MEM\nv\nq\n") << true << QStringList{"rx 27080", "rx 27010"};
    QTest::newRow("V MEM and q, closed at once")
        << QByteArray("V MEM\nq\n") << false << QStringList{"rx 27080", "rx 27010"};
    QTest::newRow("V MEM taken back")
        << QByteArray("V MEM\nf\nV VFOA\nq\n") << true << QStringList{};
    QTest::newRow("V MEM acted on")
        << QByteArray("V MEM\nT 1\nT 0\nq\n") << true
        << QStringList{"rx 27080", "rx 27010", "tx 27110", "port 0x10", "rx 27010", "port 0x00"};
}

void RigctlServerTest::departure() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, quits);
    QFETCH(QStringList, log);

    Served served;
    QVERIFY(served.listening);
    {
        RawClient client("127.0.0.1", served.server.port());
        QVERIFY(client.send(sent));
        if (quits) {
            QVERIFY(client.waitClosed());
        }
    }
    QStringList written;
    QTRY_VERIFY_WITH_TIMEOUT((written += served.log()).size() >= log.size(), 20000);
    QTest::qWait(100); // nothing more comes
    written += served.log();
    QCOMPARE(written, log);
    QCOMPARE(served.notes.str(), std::string());
}

void RigctlServerTest::manyClientsAtOnce() {
    Served served;
    QVERIFY(served.listening);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", served.server.port()));
        QVERIFY(clients.back()->connected());
    }
    // Every client sends before any reads; each gets its own answers (the
    // separator form echoes the channel). The clients' commands may
    // interleave, each client's in its order.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const QByteArray channel = QByteArray::number(i % 8 + 1);
        QVERIFY(clients[i]->send("E " + channel + "\n;\\set_mem " + channel + "\n"));
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const QByteArray channel = QByteArray::number(i % 8 + 1);
        QCOMPARE(clients[i]->receive(";RPRT 0\n"), "RPRT 0\nset_mem: " + channel + ";RPRT 0\n");
    }
    QVERIFY(clients.front()->send("q\n"));
    QCOMPARE(clients.front()->receive("\n"), QByteArray("RPRT 0\n"));
    QVERIFY(clients.front()->waitClosed());
    QCOMPARE(served.notes.str(), std::string());
}

void RigctlServerTest::bothLoopbackAddresses() {
    Served served;
    QVERIFY(served.listening);
    const QString port = QString::number(served.server.port());
    RawClient four("127.0.0.1", served.server.port());
    QVERIFY(four.send("f\n"));
    QCOMPARE(four.receive("\n"), QByteArray("27200000\n"));
    if (!served.server.where().contains(QStringLiteral("[::1]"))) {
        QSKIP("no IPv6 loopback on this machine");
    }
    QCOMPARE(served.server.where(), QStringLiteral("127.0.0.1:%1 and [::1]:%1").arg(port));
    RawClient six("::1", served.server.port());
    QVERIFY(six.send("f\n"));
    QCOMPARE(six.receive("\n"), QByteArray("27200000\n"));
    six.send("\x1b\n");
    QVERIFY(six.waitClosed());
    QVERIFY2(served.notes.str().starts_with("zelvar: rigctl client [::1]:"),
             served.notes.str().c_str());
}

void RigctlServerTest::takenPortIsRefused() {
    Served first;
    QVERIFY(first.listening);
    std::ostringstream notes;
    RigctlServer second(notes);
    QString why;
    QVERIFY(!second.listen(first.server.port(), &why));
    QVERIFY2(
        why.startsWith(QStringLiteral("cannot listen on 127.0.0.1:%1: ").arg(first.server.port())),
        qPrintable(why));
}

// The port fails inside the handler: the error goes where the operator's
// action's would, the client hears "RPRT -6" for that command, and the
// connection carries on with the next one.
void RigctlServerTest::portErrorEndsTheCommandAlone() {
    BreakablePort port;
    Served served(&port);
    QVERIFY(served.listening);
    RawClient client("127.0.0.1", served.server.port());

    port.broken = true;
    QVERIFY(client.send("F 27205000\n\\get_powerstat\n"));
    QCOMPARE(client.receive("1\n"), QByteArray("RPRT -6\n1\n"));
    QCOMPARE(served.errors, QStringList{"Unable to write to the port"});

    port.broken = false;
    QVERIFY(client.send("F 27210000\nf\n"));
    QCOMPARE(client.receive("27210000\n"), QByteArray("RPRT 0\n27210000\n"));
}

QTEST_GUILESS_MAIN(RigctlServerTest)
#include "rigctlServerTest.moc"
