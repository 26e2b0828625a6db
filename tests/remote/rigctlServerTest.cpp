// The server on raw sockets: what each kind of client gets, that a bad one
// is cut off alone with a note, and that the others are served meanwhile.
#include "remote/rigctlServer.h"
#include "app/mainWindowControl.h"
#include "support/errorBoxes.h"
#include "support/rawClient.h"
#include "support/stationFixture.h"
#include "widgets/errorBox.h"

#include <sstream>

class RigctlServerTest : public QObject {
    Q_OBJECT
private slots:
    void oneClient_data();
    void oneClient();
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

// The main window on 27200 kHz with the server listening on a free port.
struct Served {
    explicit Served(Port* backend = nullptr) : station({}, backend) {
        station.tick();
        station.log();
        QString why;
        listening = server.listen(0, &why);
        server.setRadio(&control);
        server.setErrorHandler(showErrorBox); // as the program does
    }
    QStringList log() { return station.log(); }

    Station station;
    MainWindowControl control{*station.window, station.state, station.link};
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
    QTest::newRow("a line of 4096 bytes is still a line")
        << QByteArray(4096, 'F') + '\n'
        << QByteArray("RPRT -11\n") << false << "" << QStringList{};
    QTest::newRow("a line of 1 MB") << QByteArray(1 << 20, 'F') << QByteArray() << true
                                    << "it sent a line longer than 4096 bytes" << QStringList{};
    QTest::newRow("NUL bytes") << QByteArray("f\0\0f\n", 5) << QByteArray() << true
                               << "it sent bytes that are no command text" << QStringList{};
    QTest::newRow("binary after a command, in the same line")
        << QByteArray("F 27205000\x80\xff\n") << QByteArray() << true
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

void RigctlServerTest::manyClientsAtOnce() {
    Served served;
    QVERIFY(served.listening);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 40; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", served.server.port()));
        QVERIFY(clients.back()->connected());
    }
    // Every client sends before any reads; each gets its own answers.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const QByteArray channel = QByteArray::number(i % 8 + 1);
        QVERIFY(clients[i]->send("E " + channel + "\ne\n"));
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const QByteArray channel = QByteArray::number(i % 8 + 1);
        QCOMPARE(clients[i]->receive("\n" + channel + "\n"), "RPRT 0\n" + channel + "\n");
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

// The port fails inside the handler: the error box comes up as for the
// operator's action, the client hears "RPRT -6" for that command, and the
// connection carries on with the next one.
void RigctlServerTest::portErrorEndsTheCommandAlone() {
    BreakablePort port;
    Served served(&port);
    QVERIFY(served.listening);
    RawClient client("127.0.0.1", served.server.port());
    ErrorBoxes boxes;

    port.broken = true;
    QVERIFY(client.send("F 27205000\n\\get_powerstat\n"));
    QCOMPARE(client.receive("1\n"), QByteArray("RPRT -6\n1\n"));
    QCOMPARE(boxes.texts(), QStringList{"Unable to write to the port."});

    port.broken = false;
    QVERIFY(client.send("F 27210000\nf\n"));
    QCOMPARE(client.receive("27210000\n"), QByteArray("RPRT 0\n27210000\n"));
}

QTEST_MAIN(RigctlServerTest)
#include "rigctlServerTest.moc"
