// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on the simulated radio driven by Hamlib's own clients
// (rigctl -m 2, python3-hamlib) and by raw sockets: the answers, and every
// synthesizer load and port write in its trace, in VFO and memory mode; the
// remote transmit time limit; a client flooding the server while another
// asks; the protocol side by side with rigctld -m 1 (Hamlib's dummy radio)
// where the two should agree; and a run whose remote control cannot be had.
#include "support/loopbackConnection.h"
#include "support/portLog.h"
#include "support/programRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// One blocking loopback connection, usable from any thread.
class LineClient {
public:
    explicit LineClient(uint16_t port) : fd_(connectLoopback(port)) {}
    ~LineClient() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += n;
        }
        return true;
    }
    // Reads until the text read ends with `until`, the server closes, or
    // the time is up; returns it without `until`, or what came.
    QByteArray receive(const QByteArray& until, int timeoutMs = 20000) {
        QElapsedTimer waited;
        waited.start();
        while (!received_.endsWith(until) && waited.elapsed() < timeoutMs) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            received_.append(buffer, n);
        }
        QByteArray text = std::exchange(received_, {});
        if (text.endsWith(until)) {
            text.chop(until.size());
        }
        return text;
    }
    // Counts line feeds into seen until there are `lines` of them, the
    // server closes or nothing comes for a minute.
    void countLines(qsizetype lines, std::atomic<qsizetype>& seen) {
        char buffer[65536];
        while (seen < lines) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) {
                break;
            }
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            seen += QByteArrayView(buffer, n).count('\n');
        }
        finished_ = true;
    }
    bool finished() const { return finished_; }
    bool closedByServer() {
        receive("\x01never", 20000);
        return closed_;
    }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::atomic<bool> finished_{false};
    QByteArray received_;
};

// The program with its own settings folder, a text trace and the server on a
// free port, set up on 27200 kHz by its first poll tick.
class Program {
public:
    explicit Program(const QStringList& options = {}) : port(programRun::freePort()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        // A file, not a pipe: the simulated radio reports every load there,
        // and a pipe no one empties would stop the program.
        process.setStandardErrorFile(dir_.filePath(QStringLiteral("errors.txt")));
        process.start(QStringLiteral(ZELVAR_PROGRAM),
                      QStringList{QStringLiteral("--port=sim"),
                                  QStringLiteral("--trace=") + tracePath(),
                                  QStringLiteral("--rigctl-port=%1").arg(port)} +
                          options);
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    bool ready() {
        const QByteArray listening =
            QStringLiteral("zelvar: rigctl server listening on 127.0.0.1:%1").arg(port).toLatin1();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
            const QByteArray said = errors();
            if (said.contains(listening) && said.contains("radio: receiving 27200 kHz") &&
                writesLog().endsWith(QStringLiteral("rx 27200"))) {
                seen_ = writesLog().size();
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    // Standard error so far.
    QByteArray errors() const {
        QFile file(dir_.filePath(QStringLiteral("errors.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString tracePath() const { return dir_.filePath(QStringLiteral("run.log")); }
    // The trace's lines: nanoseconds, "W" or "R", the byte.
    QList<QList<QByteArray>> trace() const {
        QFile file(tracePath());
        QList<QList<QByteArray>> accesses;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() == 3) {
                    accesses << fields;
                }
            }
        }
        return accesses;
    }
    // When the busy line was read, in nanoseconds since the start.
    QList<qint64> statusReads() const {
        QList<qint64> reads;
        for (const QList<QByteArray>& access : trace()) {
            if (access[1] == "R") {
                reads << access[0].toLongLong();
            }
        }
        return reads;
    }
    // The loads and port writes of the whole trace so far.
    QStringList writesLog() const {
        std::vector<uint8_t> writes;
        for (const QList<QByteArray>& access : trace()) {
            if (access[1] == "W") {
                writes.push_back(static_cast<uint8_t>(access[2].toUInt(nullptr, 16)));
            }
        }
        return portLog(writes);
    }
    // The loads and port writes since the last look, once they are the
    // expected ones or the wait is over: the program writes its trace a
    // moment after the accesses, on a thread of its own.
    QStringList newLog(const QStringList& expected) {
        QStringList fresh;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            fresh = writesLog().mid(seen_);
            if (fresh == expected || waited.elapsed() > 10000) {
                break;
            }
            QThread::msleep(20);
        }
        seen_ += fresh.size();
        return fresh;
    }

    const uint16_t port;
    QProcess process;

private:
    QTemporaryDir dir_;
    qsizetype seen_ = 0;
};

// One run of a client program; its standard output, or why it failed.
QString runClient(const QString& program, const QStringList& arguments) {
    QProcess client;
    client.start(program, arguments);
    if (!client.waitForFinished(60000) || client.exitCode() != 0) {
        return QStringLiteral("the client failed: ") + QString::fromLocal8Bit(client.readAll());
    }
    return QString::fromLocal8Bit(client.readAllStandardOutput());
}

QString rigctl(uint16_t port, const QString& commands) {
    return runClient(QStringLiteral(HAMLIB_RIGCTL),
                     QStringList{QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-r"),
                                 QStringLiteral("127.0.0.1:%1").arg(port)} +
                         commands.split(QLatin1Char(' ')));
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

class RigctlProgramTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rigctl_data();
    void rigctl();
    void python_data();
    void python();
    void transmitLimit();
    void flood_data();
    void flood();
    void sameAsRigctld_data();
    void sameAsRigctld();
    void rawBytes_data();
    void rawBytes();
    void listensOnLoopbackOnly();
    void exitReleasesARemoteKey();
    void takenPortEndsTheRun();
    void aMissingModuleEndsTheRun();
    void cleanupTestCase();

private:
    // The one program the rigctl and python rows drive, in order: the
    // simulated radio hears 27205 kHz as busy.
    std::unique_ptr<Program> shared_;
    // The program and rigctld the protocol rows go to, and a connection to each.
    std::unique_ptr<Program> compared_;
    std::unique_ptr<QProcess> rigctld_;
    std::vector<std::unique_ptr<LineClient>> servers_;
    // The program the raw-byte rows go to, one connection to it.
    std::unique_ptr<Program> raw_;
    std::unique_ptr<LineClient> rawClient_;
};

void RigctlProgramTest::initTestCase() {
    shared_ = std::make_unique<Program>(QStringList{QStringLiteral("--sim-busy=27205")});
    QVERIFY2(shared_->ready(), shared_->errors().constData());
}

// Each row is one rigctl run with its open handshake and its close; the log
// is what reached the port since the row before. The channels are the
// defaults: M3 "ch 16cr" on 27150 kHz, and M1 from the VFO passes M8 on
// 27220 kHz, as the operator's click does.
void RigctlProgramTest::rigctl_data() {
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("output"); // all of it, or for a refusal the message in it
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("F") << "F 27205000"
                       << "" << false << QStringList{"rx 27205"};
    QTest::newRow("f") << "f"
                       << "27205000\n"
                       << false << QStringList{};
    QTest::newRow("m") << "m"
                       << "AM\n10000\n"
                       << false << QStringList{};
    QTest::newRow("M, after asking for the lock") << "M AM 10000"
                                                  << "" << false << QStringList{};
    QTest::newRow("T 1") << "T 1"
                         << "" << false << QStringList{"tx 27205", "port 0x10"};
    QTest::newRow("t, keyed by another client") << "t"
                                                << "1\n"
                                                << false << QStringList{};
    QTest::newRow("F while keyed") << "F 27210000"
                                   << "Command rejected by the rig" << true << QStringList{};
    QTest::newRow("T 0") << "T 0"
                         << "" << false << QStringList{"rx 27205", "port 0x00"};
    QTest::newRow("get_dcd on the busy channel") << "get_dcd"
                                                 << "1\n"
                                                 << false << QStringList{};
    QTest::newRow("F off the raster") << "F 27207000"
                                      << "Invalid parameter" << true << QStringList{};
    QTest::newRow("E 3") << "E 3"
                         << "" << false << QStringList{"rx 27220", "rx 27150"};
    // In memory mode the client's handshake visits the VFO and comes back:
    // no load at all for a question.
    QTest::newRow("f in memory mode") << "f"
                                      << "27150000\n"
                                      << false << QStringList{};
    QTest::newRow("questions in memory mode") << "f m t e v get_dcd"
                                              << "27150000\nAM\n10000\n0\n3\nMEM\n0\n"
                                              << false << QStringList{};
    QTest::newRow("T 1 in memory mode") << "T 1"
                                        << "" << false << QStringList{"tx 27150", "port 0x10"};
    QTest::newRow("t in memory mode, keyed") << "t"
                                             << "1\n"
                                             << false << QStringList{};
    QTest::newRow("E while keyed") << "E 4"
                                   << "Command rejected by the rig" << true << QStringList{};
    QTest::newRow("T 0 in memory mode") << "T 0"
                                        << "" << false << QStringList{"rx 27150", "port 0x00"};
    QTest::newRow("V there and back changes nothing") << "V VFOA f V MEM e"
                                                      << "27205000\n3\n"
                                                      << false << QStringList{};
    QTest::newRow("V VFOA, the client's last word") << "V VFOA"
                                                    << "" << false << QStringList{"rx 27205"};
    QTest::newRow("v") << "v"
                       << "VFOA\n"
                       << false << QStringList{};
    QTest::newRow("V MEM, the client's last word")
        << "V MEM"
        << "" << false << QStringList{"rx 27220", "rx 27150"};
    // M1's 26960 kHz lies below the VFO band: the frequency read is taken back.
    QTest::newRow("E 1, below the VFO band") << "E 1"
                                             << "" << false << QStringList{"rx 26960"};
    QTest::newRow("F set back on channel 1") << "f F 26960000 f v"
                                             << "26960000\n26960000\nMEM\n"
                                             << false << QStringList{};
    QTest::newRow("E 3 again") << "E 3"
                               << "" << false << QStringList{"rx 27150"};
}

void RigctlProgramTest::rigctl() {
    QFETCH(QString, commands);
    QFETCH(QString, output);
    QFETCH(bool, refused);

    const QString printed = ::rigctl(shared_->port, commands);
    if (refused) {
        QVERIFY2(printed.contains(output), qPrintable(printed));
    } else {
        QCOMPARE(printed, output);
    }
    QFETCH(QStringList, log);
    QCOMPARE(shared_->newLog(log), log);
}

// Each row is one python3-hamlib run (open, the calls, close) on the same
// program, which the rows above left on channel 3.
void RigctlProgramTest::python_data() {
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("questions in memory mode")
        << "get_freq get_mode get_ptt get_mem get_vfo"
        << "open 0\nget_freq 27150000.0 0\nget_mode [1, 10000] 0\nget_ptt 0 0\nget_mem 3 0\n"
           "get_vfo MEM 0\n"
        << QStringList{};
    QTest::newRow("keyed and released in memory mode")
        << "set_ptt=1 get_ptt set_ptt=0 get_ptt"
        << "open 0\nset_ptt None 0\nget_ptt 1 0\nset_ptt None 0\nget_ptt 0 0\n"
        << QStringList{"tx 27150", "port 0x10", "rx 27150", "port 0x00"};
    // The client answers a question right after a set from what it set.
    QTest::newRow("tuned from memory mode") << "set_freq=27210000"
                                            << "open 0\nset_freq None 0\n"
                                            << QStringList{"rx 27205", "rx 27210"};
    QTest::newRow("questions and the mode in VFO mode")
        << "get_freq get_vfo set_mode=10000 get_mode get_dcd"
        << "open 0\nget_freq 27210000.0 0\nget_vfo VFOA 0\nset_mode None 0\n"
           "get_mode [1, 10000] 0\nget_dcd 0 0\n"
        << QStringList{};
    QTest::newRow("keyed in VFO mode, refused a retune")
        << "set_ptt=1 set_freq=27215000 get_freq set_ptt=0"
        << "open 0\nset_ptt None 0\nset_freq None -9\nget_freq 27210000.0 0\nset_ptt None 0\n"
        << QStringList{"tx 27210", "port 0x10", "rx 27210", "port 0x00"};
    QTest::newRow("a channel selected") << "set_mem=5"
                                        << "open 0\nset_mem None 0\n"
                                        << QStringList{"rx 27220", "rx 27185"};
    QTest::newRow("questions on the channel")
        << "get_mem get_freq get_vfo"
        << "open 0\nget_mem 5 0\nget_freq 27185000.0 0\nget_vfo MEM 0\n"
        << QStringList{};
}

void RigctlProgramTest::python() {
    QFETCH(QString, calls);
    const QString python = QStringLiteral(HAMLIB_PYTHON);
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import Hamlib")}) != 0) {
        QSKIP("python3-hamlib is not installed (Debian: python3-hamlib)");
    }
    const QString printed =
        runClient(python, QStringList{QStringLiteral(ZELVAR_SUPPORT "/hamlibClient.py"),
                                      QStringLiteral("127.0.0.1:%1").arg(shared_->port)} +
                              calls.split(QLatin1Char(' ')));
    QTEST(printed, "output");
    QFETCH(QStringList, log);
    QCOMPARE(shared_->newLog(log), log);
}

// A client that keys and is gone: after the limit the transmitter is
// released, standard error says why, and t answers 0.
void RigctlProgramTest::transmitLimit() {
    Program program({QStringLiteral("--tx-timeout=1")});
    QVERIFY2(program.ready(), program.errors().constData());
    QCOMPARE(::rigctl(program.port, QStringLiteral("T 1")), QString());
    const QStringList keyed{"tx 27200", "port 0x10"};
    QCOMPARE(program.newLog(keyed), keyed);
    const QByteArray why = "zelvar: rigctl: transmitter released after 1 s of remote keying "
                           "without \"T 0\" (the limit is --tx-timeout=SECONDS)\n";
    QTRY_VERIFY_WITH_TIMEOUT(program.errors().contains(why), 20000);
    const QStringList released{"rx 27200", "port 0x00"};
    QCOMPARE(program.newLog(released), released);
    QCOMPARE(::rigctl(program.port, QStringLiteral("t")), QStringLiteral("0\n"));
}

// One client pipelines a flood of lines; another asks for the frequency
// all the while and is answered within a few turns of the event loop, not
// after the flood: while any one question waits, the flooding client gets
// only a small part of its answers. A flood that loads nothing leaves the
// 200 ms poll running (the status reads in the trace go on while the flood
// does); loads restart its period, so a flood of retunes holds it off as the
// operator's slider does. How fast all this goes is the benchmark's to say
// (bench_rigctl).
void RigctlProgramTest::flood_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("pollRuns");

    QByteArray retunes;
    for (int i = 0; i < 20000; ++i) {
        retunes += i % 2 == 0 ? "F 27205000\n" : "F 27210000\n";
    }
    QTest::newRow("20,000 retunes") << retunes << 20000 << false;
    QTest::newRow("2,000,000 questions") << QByteArray("t\n").repeated(2000000) << 2000000 << true;
}

void RigctlProgramTest::flood() {
    QFETCH(QByteArray, lines);
    QFETCH(int, count);
    QFETCH(bool, pollRuns);

    Program program;
    QVERIFY2(program.ready(), program.errors().constData());
    LineClient flooding(program.port);
    LineClient asking(program.port);
    QVERIFY(flooding.connected() && asking.connected());
    QVERIFY(asking.send("\\get_dcd\n")); // a status read marks the start in the trace
    QCOMPARE(asking.receive("\n"), QByteArray("0"));
    const qsizetype firstMarker = program.statusReads().size() - 1;

    std::atomic<qsizetype> answered{0};
    std::thread reader([&] { flooding.countLines(count, answered); });
    std::thread sender([&] { flooding.send(lines); });
    // The most of the flood's answers that came while one question waited.
    qsizetype busiest = 0;
    int questions = 0;
    QByteArray last;
    // After each question answered while the flood still ran: how much of
    // the flood was answered, and how often the busy line was read so far.
    struct Look {
        qsizetype answered;
        qsizetype reads;
    };
    QList<Look> looks;
    while (!flooding.finished()) {
        const qsizetype before = answered;
        if (!asking.send("f\n")) {
            break;
        }
        last = asking.receive("\n", 60000);
        const qsizetype after = answered;
        busiest = std::max(busiest, after - before);
        ++questions;
        if (pollRuns && after < count) {
            looks << Look{after, program.statusReads().size()};
        }
        QThread::msleep(10);
    }
    sender.join();
    reader.join();
    QVERIFY(asking.send("\\get_dcd\n")); // and the end
    QCOMPARE(asking.receive("\n"), QByteArray("0"));
    qInfo("flood of %d lines: %d questions meanwhile, at most %lld of the flood's answers while "
          "one waited",
          count, questions, qlonglong(busiest));

    QCOMPARE(qsizetype(answered), qsizetype(count));
    QVERIFY(last == "27205000" || last == "27210000" || last == "27200000");
    QVERIFY(questions > 1);
    QVERIFY2(busiest < count / 10,
             qPrintable(QStringLiteral("a question waited while %1 of the flood's %2 lines were "
                                       "answered")
                            .arg(busiest)
                            .arg(count)));

    if (pollRuns) {
        // The poll's status reads from the first marker's to the second's.
        const QList<qint64> reads = program.statusReads().mid(firstMarker);
        QVERIFY(reads.size() > 2);
        // And it read it in both halves of the flood: between the first look
        // and the first look in the second half, and between that and the last.
        QVERIFY(!looks.isEmpty());
        const auto middle = std::find_if(looks.cbegin(), looks.cend(), [count](const Look& look) {
            return look.answered >= count / 2;
        });
        const qsizetype firstHalf =
            middle == looks.cend() ? 0 : middle->reads - looks.first().reads;
        const qsizetype secondHalf =
            middle == looks.cend() ? 0 : looks.last().reads - middle->reads;
        qInfo("the poll read the busy line %lld times: %lld in the first half of the flood and "
              "%lld in the second, as seen between the questions",
              qlonglong(reads.size() - 2), qlonglong(firstHalf), qlonglong(secondHalf));
        QVERIFY2(firstHalf > 0 && secondHalf > 0,
                 qPrintable(QStringLiteral("%1 and %2 status reads in the two halves of the flood")
                                .arg(firstHalf)
                                .arg(secondHalf)));
    }
}

// The same bytes to the program and to rigctld -m 1 -P RIG (Hamlib's dummy
// radio, set up on 27205000 Hz, AM, 10 kHz), row after row on one
// connection each: where the two should agree, both give the reply of the
// row. After each row a sentinel command marks the end of its answer.
void RigctlProgramTest::sameAsRigctld_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");

    const auto row = [](const char* name, const QByteArray& sent, const QByteArray& reply) {
        QTest::newRow(name) << sent << reply;
    };
    row("f", "f\n", "27205000\n");
    row("+f", "+f\n", "get_freq:\nFrequency: 27205000\nRPRT 0\n");
    row(";f", ";f\n", "get_freq:;Frequency: 27205000;RPRT 0\n");
    row("|f", "|f\n", "get_freq:|Frequency: 27205000|RPRT 0\n");
    row(",f", ",f\n", "get_freq:,Frequency: 27205000,RPRT 0\n");
    row("F", "F 27210000\nf\nF 27205000\n", "RPRT 0\n27210000\nRPRT 0\n");
    row("+F", "+F 27205000\n", "set_freq: 27205000\nRPRT 0\n");
    row(";F", ";F 27205000\n", "set_freq: 27205000;RPRT 0\n");
    row("F as Hamlib sends it", "F 27205000.000000\n", "RPRT 0\n");
    row("blanks before an argument", "F  27205000\nF\t27205000\n\\set_freq\t27205000\n",
        "RPRT 0\nRPRT 0\nRPRT 0\n");
    row("an argument on the next line", "F\n27205000\n", "RPRT 0\n");
    row("F abc", "F abc\n", "RPRT -1\n");
    row("f v", "f v\n", "27205000\nVFOA\n");
    row("F f", "F 27205000 f\n", "RPRT 0\n27205000\n");
    row("+f v", "+f v\n", "get_freq:\nFrequency: 27205000\nRPRT 0\nVFOA\n");
    row(";f v", ";f v\n", "get_freq:;Frequency: 27205000;RPRT 0\nVFOA\n");
    row("f;v", "f;v\n", "27205000\nget_vfo:;VFO: VFOA;RPRT 0\n");
    row("fv", "fv\nf\tv\n", "27205000\nVFOA\n27205000\nVFOA\n");
    row("carriage returns", "f\r\n+f\r\n", "27205000\nget_freq:\nFrequency: 27205000\nRPRT 0\n");
    row("long forms, two to a line", "+\\get_freq \\get_vfo\n",
        "get_freq:\nFrequency: 27205000\nRPRT 0\nVFOA\n");
    row("a comment", "#comment f\nf\n", "27205000\n");
    row("m", "m\n", "AM\n10000\n");
    row("+m", "+m\n", "get_mode:\nMode: AM\nPassband: 10000\nRPRT 0\n");
    row(";m", ";m\n", "get_mode:;Mode: AM;Passband: 10000;RPRT 0\n");
    row("|m", "|m\n", "get_mode:|Mode: AM|Passband: 10000|RPRT 0\n");
    row("M", "M AM 10000\n", "RPRT 0\n");
    row("+M", "+M AM 10000\n", "set_mode: AM 10000\nRPRT 0\n");
    row("M, its passband on the next line", "M AM\n10000\n", "RPRT 0\n");
    row("M m", "M AM 10000 m\n", "RPRT 0\nAM\n10000\n");
    row("t", "t\n", "0\n");
    row("T and t", "T 1\nt\nT 0\nt\n", "RPRT 0\n1\nRPRT 0\n0\n");
    row("+T, +t", "+T 1\n+t\n+T 0\n",
        "set_ptt: 1\nRPRT 0\nget_ptt:\nPTT: 1\nRPRT 0\n"
        "set_ptt: 0\nRPRT 0\n");
    row(";t", ";t\n", "get_ptt:;PTT: 0;RPRT 0\n");
    row("T x", "T x\n", "RPRT -1\n");
    row("s", "s\n", "0\nVFOA\n");
    row("+s", "+s\n", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n");
    row("S 0", "S 0 VFOA\n", "RPRT 0\n");
    row("\\chk_vfo", "\\chk_vfo\n", "0\n");
    row("\\get_lock_mode", "\\get_lock_mode\n", "0\nRPRT 0\n");
    row("+\\get_lock_mode", "+\\get_lock_mode\n", "get_lock_mode:\nLocked: 0\nRPRT 0\n");
    row("\\set_powerstat", "\\set_powerstat 1\n+\\set_powerstat 1\n",
        "RPRT 0\nset_powerstat: 1\nRPRT 0\n");
    row("\\get_powerstat", "\\get_powerstat\n", "1\n");
    row("\\get_vfo_info", "\\get_vfo_info VFOA\n", "27205000\nAM\n10000\n0\n0\n");
    row("+\\get_vfo_info", "+\\get_vfo_info VFOA\n",
        "get_vfo_info: VFOA\nFreq: 27205000\nMode: AM\nWidth: 10000\nSplit: 0\nSatMode: 0\n"
        "RPRT 0\n");
    row(";\\get_vfo_info", ";\\get_vfo_info VFOA\n",
        "get_vfo_info: VFOA;Freq: 27205000;Mode: AM;Width: 10000;Split: 0;SatMode: 0;RPRT 0\n");
    row("\\get_vfo_info, its VFO on the next line", "\\get_vfo_info\nVFOA\n",
        "27205000\nAM\n10000\n0\n0\n");
    row("long forms", "\\set_freq 27205000\n\\get_freq\n\\set_ptt 0\n\\get_ptt\n",
        "RPRT 0\n27205000\nRPRT 0\n0\n");
    row("V FOO", "V FOO\n", "RPRT -1\n");
    row("E 999", "E 999\n", "RPRT -1\n");
    row("V VFOA", "V VFOA\n", "RPRT 0\n");
    // rigctld's one-byte short forms of long commands.
    row("0x87", "\x87 1\n", "RPRT 0\n");
    row("0x88", "\x88\n", "1\n");
    row("0xa3", "\xa3\n", "0\nRPRT 0\n");
    row("+0xa3", "+\xa3\n", "get_lock_mode:\nLocked: 0\nRPRT 0\n");
    row("0xf0", "\xf0\n", "0\n");
    row("+0xf0", "+\xf0\n", "ChkVFO: 0\n");
    row("0xf3", "\xf3 VFOA\n", "27205000\nAM\n10000\n0\n0\n");
    row("+0xf3", "+\xf3 VFOA\n",
        "get_vfo_info: VFOA\nFreq: 27205000\nMode: AM\nWidth: 10000\nSplit: 0\nSatMode: 0\n"
        "RPRT 0\n");
    row(";0xf3", ";\xf3 VFOA\n",
        "get_vfo_info: VFOA;Freq: 27205000;Mode: AM;Width: 10000;Split: 0;SatMode: 0;RPRT 0\n");
    row("0xf3, its VFO on the next line", "\xf3\nVFOA\n", "27205000\nAM\n10000\n0\n0\n");
    row("one-byte forms, two to a line", "\xf0\x88\n", "0\n1\n");
    row("q", "q\n", "RPRT 0\n");
}

void RigctlProgramTest::sameAsRigctld() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);

    if (!compared_) {
        compared_ = std::make_unique<Program>();
        QVERIFY2(compared_->ready(), compared_->errors().constData());
        const uint16_t port = programRun::freePort();
        rigctld_ = std::make_unique<QProcess>();
        rigctld_->start(QStringLiteral(HAMLIB_RIGCTLD),
                        {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port),
                         QStringLiteral("-P"), QStringLiteral("RIG")});
        QVERIFY(rigctld_->waitForStarted());
        servers_.push_back(std::make_unique<LineClient>(compared_->port));
        servers_.push_back(std::make_unique<LineClient>(port));
        for (const auto& server : servers_) {
            QVERIFY(server->connected());
            QVERIFY(server->send("F 27205000\nM AM 10000\n"));
            QCOMPARE(server->receive("RPRT 0\nRPRT 0\n"), QByteArray());
        }
    }
    const QByteArray sentinel = "+\\get_powerstat\n";
    const QByteArray sentinelReply = "get_powerstat:\nPower Status: 1\nRPRT 0\n";
    const char* names[] = {"zelvar", "rigctld -m 1"};
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        LineClient& server = *servers_[i];
        if (sent == "q\n") {
            QVERIFY(server.send(sent));
            QCOMPARE(server.receive(reply), QByteArray());
            QVERIFY2(server.closedByServer(), names[i]);
            continue;
        }
        QVERIFY(server.send(sent + sentinel));
        const QByteArray answer = server.receive(sentinelReply);
        QVERIFY2(answer == reply,
                 qPrintable(QStringLiteral("%1 answers \"%2\"")
                                .arg(QLatin1String(names[i]),
                                     QString::fromLatin1(answer.toPercentEncoding(" :;|,.-")))));
    }
    if (sent == "q\n") {
        rigctld_->kill();
        rigctld_->waitForFinished(30000);
    }
}

// Raw bytes, row after row on one connection to a program whose simulated
// radio hears M1 (26960 kHz, below the VFO band) as busy: the one-byte
// get_dcd gpredict sends, and a client setting back the frequency it read.
// After each row a sentinel command marks the end of its answer.
void RigctlProgramTest::rawBytes_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("0x8b on a free channel")
        << QByteArray("\x8b\n") << QByteArray("0\n") << QStringList{};
    QTest::newRow("E 1") << QByteArray("E 1\n") << QByteArray("RPRT 0\n")
                         << QStringList{"rx 27220", "rx 26960"};
    QTest::newRow("0x8b on the busy channel")
        << QByteArray("\x8b\n+\x8b\n;\x8b\n")
        << QByteArray("1\nget_dcd:\nDCD: 1\nRPRT 0\nget_dcd:;DCD: 1;RPRT 0\n") << QStringList{};
    QTest::newRow("F set back in memory mode")
        << QByteArray("f\nF 26960000\nF 26960000.000000\nf\nv\n")
        << QByteArray("26960000\nRPRT 0\nRPRT 0\n26960000\nMEM\n") << QStringList{};
    QTest::newRow("another frequency below the band")
        << QByteArray("F 26965000\nv\n") << QByteArray("RPRT -1\nMEM\n") << QStringList{};
    QTest::newRow("F set back while transmitting")
        << QByteArray("T 1\nf\nF 26960000\nT 0\n")
        << QByteArray("RPRT 0\n26960000\nRPRT 0\nRPRT 0\n")
        << QStringList{"tx 26960", "port 0x10", "rx 26960", "port 0x00"};
    QTest::newRow("V VFOA, then F set back in VFO mode")
        << QByteArray("V VFOA\nF 27200000\nf\nF 27200000\nv\n")
        << QByteArray("RPRT 0\nRPRT 0\n27200000\nRPRT 0\nVFOA\n") << QStringList{"rx 27200"};
}

void RigctlProgramTest::rawBytes() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);

    if (!raw_) {
        raw_ = std::make_unique<Program>(QStringList{QStringLiteral("--sim-busy=26960")});
        QVERIFY2(raw_->ready(), raw_->errors().constData());
        rawClient_ = std::make_unique<LineClient>(raw_->port);
        QVERIFY(rawClient_->connected());
    }
    const QByteArray sentinel = "+\\get_powerstat\n";
    const QByteArray sentinelReply = "get_powerstat:\nPower Status: 1\nRPRT 0\n";
    QVERIFY(rawClient_->send(sent + sentinel));
    const QByteArray answer = rawClient_->receive(sentinelReply);
    QVERIFY2(answer == reply, answer.toPercentEncoding(" :;.-\n").constData());
    QFETCH(QStringList, log);
    QCOMPARE(raw_->newLog(log), log);
}

void RigctlProgramTest::listensOnLoopbackOnly() {
    const QStringList four = listeners(QStringLiteral("/proc/net/tcp"), shared_->port);
    QCOMPARE(four, QStringList{"0100007F"});
    const QStringList six = listeners(QStringLiteral("/proc/net/tcp6"), shared_->port);
    QVERIFY2(six.isEmpty() || six == QStringList{"00000000000000000000000001000000"},
             qPrintable(six.join(u' ')));
}

// A one-shot "rigctl T 1" leaves the radio keyed, as with rigctld; ending the
// program releases it.
void RigctlProgramTest::exitReleasesARemoteKey() {
    QCOMPARE(::rigctl(shared_->port, QStringLiteral("T 1")), QString());
    QCOMPARE(::rigctl(shared_->port, QStringLiteral("t")), QStringLiteral("1\n"));
    const QStringList keyed{"tx 27185", "port 0x10"};
    QCOMPARE(shared_->newLog(keyed), keyed);
    ::kill(static_cast<pid_t>(shared_->process.processId()), SIGTERM);
    QVERIFY(shared_->process.waitForFinished(30000));
    QCOMPARE(shared_->process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shared_->process.exitCode(), 0);
    const QStringList released{"port 0x00"};
    QCOMPARE(shared_->newLog(released), released);
}

void RigctlProgramTest::cleanupTestCase() {
    servers_.clear();
    rawClient_.reset();
    if (rigctld_ && rigctld_->state() != QProcess::NotRunning) {
        rigctld_->kill();
        rigctld_->waitForFinished(30000);
    }
}

// Another program has the port: the run ends before any window opens.
void RigctlProgramTest::takenPortEndsTheRun() {
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    QProcess program;
    program.setProcessEnvironment(shared_->process.processEnvironment());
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

// The program where its remote-control module is not (a copy of it outside
// its build folder, looking where the module would be installed): the run
// ends before any window opens, saying why and what to do.
void RigctlProgramTest::aMissingModuleEndsTheRun() {
    if (QFile::exists(QStringLiteral(ZELVAR_RIGCTL_INSTALLED))) {
        QSKIP("an installed zelvar's module is where the copy would look");
    }
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QStringLiteral("zelvar"));
    QVERIFY(QFile::copy(QStringLiteral(ZELVAR_PROGRAM), copy));
    QProcessEnvironment environment = shared_->process.processEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), elsewhere.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {QStringLiteral("--port=sim"),
                         QStringLiteral("--rigctl-port=%1").arg(programRun::freePort())});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("zelvar: --rigctl-port: the remote control cannot be "
                                            "loaded: ")),
             qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral(ZELVAR_RIGCTL_INSTALLED)), qPrintable(errors));
    QVERIFY2(errors.trimmed().endsWith(
                 QStringLiteral("; install zelvar again (its package, or cmake --install)")),
             qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("radio: receiving")), qPrintable(errors));
}

QTEST_GUILESS_MAIN(RigctlProgramTest)
#include "rigctlProgramTest.moc"
