// Hamlib's rigctl (model 2, NET rigctl) against the real program on the
// simulated radio: its open handshake, the answers, and the port writes in
// the trace, down to the release of a transmitter left keyed at the end.
#include "support/portLog.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class RigctlProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void session_data();
    void session();
    void listensOnLoopbackOnly();
    void exitReleasesARemoteKey();
    void takenPortEndsTheRun();

private:
    QString rigctl(const QString& command);
    QStringList traceLog();

    QTemporaryDir dir_;
    QProcess program_;
    QByteArray errors_;
    uint16_t port_ = 0;
};

namespace {

uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The listening sockets at a port in /proc/net/tcp or tcp6, as hex addresses.
QStringList listeners(const QString& table, uint16_t port) {
    QFile file(table);
    QStringList addresses;
    if (!file.open(QIODevice::ReadOnly)) {
        return addresses;
    }
    const QString suffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : file.readAll().split('\n').mid(1)) {
        const QStringList fields =
            QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 3 && fields[3] == u"0A" && fields[1].endsWith(suffix)) {
            addresses << fields[1].chopped(suffix.size());
        }
    }
    return addresses;
}

} // namespace

void RigctlProgramTest::initTestCase() {
    port_ = freePort();
    QVERIFY(port_ != 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program_.setProcessEnvironment(environment);
    program_.start(QStringLiteral(ZELVAR_PROGRAM),
                   {QStringLiteral("--port=sim"), QStringLiteral("--sim-busy=27205"),
                    QStringLiteral("--trace=") + dir_.filePath(QStringLiteral("run.log")),
                    QStringLiteral("--rigctl-port=%1").arg(port_)});
    QVERIFY(program_.waitForStarted());
    const QByteArray listening =
        QStringLiteral("zelvar: rigctl server listening on 127.0.0.1:%1").arg(port_).toLatin1();
    // The first poll tick sets the VFO up on the default 27200 kHz.
    QTRY_VERIFY_WITH_TIMEOUT((errors_ += program_.readAllStandardError()).contains(listening) &&
                                 errors_.contains("radio: receiving 27200 kHz"),
                             30000);
}

void RigctlProgramTest::cleanupTestCase() {
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished(30000);
    }
}

// One run of rigctl: its open handshake, the command and its close.
QString RigctlProgramTest::rigctl(const QString& command) {
    QProcess client;
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                          QStringLiteral("127.0.0.1:%1").arg(port_)};
    arguments << command.split(QLatin1Char(' '));
    client.start(QStringLiteral(HAMLIB_RIGCTL), arguments);
    if (!client.waitForFinished(30000) || client.exitCode() != 0) {
        return QStringLiteral("rigctl failed: ") + QString::fromLocal8Bit(client.readAll());
    }
    return QString::fromLocal8Bit(client.readAllStandardOutput());
}

QStringList RigctlProgramTest::traceLog() {
    QFile trace(dir_.filePath(QStringLiteral("run.log")));
    if (!trace.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::vector<uint8_t> writes;
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == "W") {
            writes.push_back(static_cast<uint8_t>(fields[2].toUInt(nullptr, 16)));
        }
    }
    return portLog(writes);
}

// Each row is one rigctl run, in order, on the one program; the log is
// what reached the port since the row before.
void RigctlProgramTest::session_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("F") << "F 27205000"
                       << "" << QStringList{"rx 27205"};
    QTest::newRow("f") << "f"
                       << "27205000\n"
                       << QStringList{};
    QTest::newRow("T 1") << "T 1"
                         << "" << QStringList{"tx 27205", "port 0x10"};
    QTest::newRow("t, keyed by another client") << "t"
                                                << "1\n"
                                                << QStringList{};
    QTest::newRow("T 0") << "T 0"
                         << "" << QStringList{"rx 27205", "port 0x00"};
    QTest::newRow("get_dcd on the busy channel") << "get_dcd"
                                                 << "1\n"
                                                 << QStringList{};
    // M1 from the VFO passes channel 8 (22 cr), as the operator's click does.
    QTest::newRow("V MEM") << "V MEM"
                           << "" << QStringList{"rx 27220", "rx 26960"};
    QTest::newRow("E 3") << "E 3"
                         << "" << QStringList{"rx 27150"};
    QTest::newRow("e") << "e"
                       << "3\n"
                       << QStringList{};
}

void RigctlProgramTest::session() {
    QFETCH(QString, command);
    QFETCH(QString, output);
    QFETCH(QStringList, log);

    const QStringList before = traceLog();
    QCOMPARE(rigctl(command), output);
    QStringList now = traceLog();
    QVERIFY(now.size() >= before.size());
    now.erase(now.begin(), now.begin() + before.size());
    // In memory mode the client's handshake visits the VFO and comes back to
    // the channel (passing channel 8, 22 cr) before the command runs.
    QVERIFY(now.size() >= log.size());
    const qsizetype handshake = now.size() - log.size();
    QCOMPARE(handshake % 3, 0);
    for (qsizetype at = 1; at < handshake; at += 3) {
        QCOMPARE(now.at(at), QStringLiteral("rx 27220"));
    }
    now.erase(now.begin(), now.begin() + handshake);
    QCOMPARE(now, log);
}

void RigctlProgramTest::listensOnLoopbackOnly() {
    const QStringList four = listeners(QStringLiteral("/proc/net/tcp"), port_);
    QCOMPARE(four, QStringList{"0100007F"});
    const QStringList six = listeners(QStringLiteral("/proc/net/tcp6"), port_);
    QVERIFY2(six.isEmpty() || six == QStringList{"00000000000000000000000001000000"},
             qPrintable(six.join(u' ')));
}

// A one-shot "rigctl T 1" leaves the radio keyed, as with rigctld; ending the
// program releases it.
void RigctlProgramTest::exitReleasesARemoteKey() {
    QCOMPARE(rigctl(QStringLiteral("T 1")), QString());
    QCOMPARE(rigctl(QStringLiteral("t")), QStringLiteral("1\n"));
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    QVERIFY(program_.waitForFinished(30000));
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
    QCOMPARE(traceLog().mid(traceLog().size() - 3),
             (QStringList{"tx 27150", "port 0x10", "port 0x00"}));
}

// Another program has the port: the run ends before any window opens.
void RigctlProgramTest::takenPortEndsTheRun() {
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    QProcess program;
    program.setProcessEnvironment(program_.processEnvironment());
    program.start(
        QStringLiteral(ZELVAR_PROGRAM),
        {QStringLiteral("--port=sim"), QStringLiteral("--rigctl-port=%1").arg(other.serverPort())});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("zelvar: --rigctl-port: cannot listen on "
                                            "127.0.0.1:%1: ")
                                 .arg(other.serverPort())),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("radio: receiving")), qPrintable(errors));
}

QTEST_GUILESS_MAIN(RigctlProgramTest)
#include "rigctlProgramTest.moc"
