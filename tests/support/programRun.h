// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real program run as a separate process, alone or under the host of an
// emulated device, and driven as an operator would through the remote
// control; what the tests of every link share.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdint>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace programRun {

// umockdev's ioctl sockets live in the testbed under TMPDIR, and a unix
// socket's path is short: a deep TMPDIR gives way to /tmp.
void useShortTmpdir() {
    if (qEnvironmentVariable("TMPDIR").size() > 40) {
        qputenv("TMPDIR", "/tmp");
    }
}

// A FIFO in folder for an emulated device's commands (its host's
// --commands); empty when none can be made.
QString commandFifo(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("commands"));
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// Gives the device's host one command ("status 0x80"); false when it cannot.
bool sendCommand(const QString& fifo, const QByteArray& line) {
    QFile file(fifo);
    return file.open(QIODevice::WriteOnly) && file.write(line + '\n') == line.size() + 1;
}

uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The bytes of a text trace: its writes, or its reads.
std::vector<uint8_t> traceBytes(const QString& path, char kind) {
    QFile trace(path);
    std::vector<uint8_t> bytes;
    if (!trace.open(QIODevice::ReadOnly)) {
        return bytes;
    }
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == QByteArray(1, kind)) {
            bytes.push_back(static_cast<uint8_t>(fields[2].toUInt(nullptr, 16)));
        }
    }
    return bytes;
}

// Runs of the same byte taken as one: what a line did, whatever the number
// of polls that saw it.
std::vector<uint8_t> levels(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> changes;
    for (const uint8_t byte : bytes) {
        if (changes.empty() || changes.back() != byte) {
            changes.push_back(byte);
        }
    }
    return changes;
}

QString hex(const std::vector<uint8_t>& bytes) {
    QStringList text;
    for (const uint8_t byte : bytes) {
        text << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text.join(QLatin1Char(' '));
}

// One run of the program, on the emulated port (through its host, which
// hands signals on) or on its own, with a window on the offscreen platform
// or with no display at all; stdout and stderr kept.
class ProgramRun {
public:
    enum Display { Offscreen, None };

    // host: the emulated device's host program (emulatedParport ...), which
    // runs the program with its log in FOLDER/port.log; empty for the
    // program alone. platform: where the program's window opens instead of
    // display (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY ...), when given.
    ProgramRun(const QString& folder, const QString& host, const QStringList& hostOptions,
               const QStringList& arguments, Display display = Offscreen,
               const QProcessEnvironment& platform = QProcessEnvironment())
        : folder_(folder), log_(QDir(folder).filePath(QStringLiteral("port.log"))),
          emulated_(!host.isEmpty()) {
        const bool emulated = emulated_;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
        if (!platform.isEmpty()) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QString::fromLatin1(name));
            }
            environment.insert(platform);
        } else if (display == Offscreen) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
                environment.remove(QString::fromLatin1(name));
            }
        }
        process_.setProcessEnvironment(environment);
        QStringList line;
        if (emulated) {
            line << QStringLiteral("--log") << log_ << hostOptions << QStringLiteral("--")
                 << QStringLiteral(ZELVAR_PROGRAM) << arguments;
            process_.start(host, line);
        } else {
            process_.start(QStringLiteral(ZELVAR_PROGRAM), arguments);
        }
    }
    ~ProgramRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

    QProcess& process() { return process_; }
    const QString& logPath() const { return log_; }
    const QString& errors() {
        errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return errors_;
    }
    const QString& output() {
        output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return output_;
    }
    bool waitForErrors(const QString& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!errors().contains(text) && !deadline.hasExpired() &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
        }
        return errors().contains(text);
    }
    bool waitForOutput(const QString& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text) && !deadline.hasExpired() &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
        }
        return output().contains(text);
    }
    // Waits until the host's log has a line containing text.
    bool waitForLog(const QString& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!logContains(text) && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        return logContains(text);
    }
    // The program's own process: under a host, the host's child; 0 when
    // there is none (yet).
    pid_t programPid() const {
        const auto host = static_cast<pid_t>(process_.processId());
        if (host == 0 || !emulated_) {
            return host;
        }
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(host));
        if (!children.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return static_cast<pid_t>(children.readAll().trimmed().split(' ').front().toInt());
    }
    // Ends the run with a signal; its exit status, -1 when it does not end.
    int stop(int signal = SIGTERM) {
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        return finish();
    }
    int finish() {
        if (!process_.waitForFinished(30000) || process_.exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        errors();
        output();
        return process_.exitCode();
    }

private:
    bool logContains(const QString& text) const {
        QFile file(log_);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
    }

    QString folder_;
    QString log_;
    bool emulated_ = false;
    QProcess process_;
    QString errors_;
    QString output_;
};

// A remote-control client on the loopback address, one line a command.
class Remote {
public:
    bool connect(uint16_t port) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            socket_.connectToHost(QHostAddress::LocalHost, port);
            if (socket_.waitForConnected(1000)) {
                return true;
            }
            socket_.abort();
            QTest::qWait(100);
        }
        return false;
    }
    // The command's first answer line.
    QString ask(const QString& command) {
        socket_.write(command.toLatin1() + '\n');
        socket_.flush();
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(30000)) {
                return QStringLiteral("(no answer)");
            }
        }
        return QString::fromLatin1(socket_.readLine()).trimmed();
    }

private:
    QTcpSocket socket_;
};

// The operator's actions of one run, through the remote control, with the
// answers they had.
QStringList operatorSession(Remote& remote) {
    QStringList answers;
    for (const char* command : {"F 27205000", "\\get_dcd", "T 1", "t", "T 0", "\\get_dcd", "E 3",
                                "f", "\\get_dcd", "V VFOA", "f", "\\get_dcd"}) {
        answers << QStringLiteral("%1 -> %2")
                       .arg(QLatin1String(command), remote.ask(QLatin1String(command)));
    }
    return answers;
}

// Waits for the first poll to have set the VFO up (and loaded it).
bool startedUp(Remote& remote) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        if (remote.ask(QStringLiteral("f")) == u"27200000") {
            return true;
        }
        QTest::qWait(100);
    }
    return false;
}

// The channel the radio hears as busy in the operator's session, on the
// simulated radio and behind every link's emulated device.
const QString sessionBusy = QStringLiteral("--sim-busy=27205");

// The operator's session on a run started with --rigctl-port=tcpPort, from
// its first poll on, the run then ended by SIGTERM: the answers it had; none
// when it could not run or did not end well.
QStringList sessionOn(ProgramRun& run, uint16_t tcpPort) {
    Remote remote;
    if (!remote.connect(tcpPort) || !startedUp(remote)) {
        return {};
    }
    const QStringList answers = operatorSession(remote);
    return run.stop() == 0 ? answers : QStringList();
}

// The operator's session on the simulated radio, its port accesses traced to
// trace: the answers it had; none when it could not run.
QStringList simulatedSession(const QString& folder, const QString& trace) {
    const uint16_t tcpPort = freePort();
    ProgramRun sim(folder, QString(), {},
                   {QStringLiteral("--port=sim"), sessionBusy, QStringLiteral("--trace=") + trace,
                    QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    return sessionOn(sim, tcpPort);
}

// A link's run of the operator's session against the simulated radio's
// (simAnswers, its trace): the same answers, the busy line come through from
// the radio behind the link, the same bytes written, the same levels read.
void checkSameAsSimulated(const QStringList& answers, const QStringList& simAnswers,
                          const std::vector<uint8_t>& writes, const std::vector<uint8_t>& reads,
                          const QString& trace) {
    QCOMPARE(answers, simAnswers);
    QVERIFY2(answers.contains(QStringLiteral("\\get_dcd -> 1")), qPrintable(answers.join('\n')));
    QCOMPARE(hex(writes), hex(traceBytes(trace, 'W')));
    QCOMPARE(hex(levels(reads)), hex(levels(traceBytes(trace, 'R'))));
}

// What the program says of a port lost while running.
const QString portLostText = QStringLiteral("The radio cannot be driven any more");

// What every link must do once its device is lost while the program runs,
// the loss said (portLostText, on standard error) and why (the link's
// words): said once; the key's state told as unknown when it was keyed; what
// needs the radio answers as an I/O error while what is the program's own
// still answers; the dead device asked nothing any more (busyReads counts
// the busy reads it was asked); a signal still ends the run, no box holds
// it, and the end says again that the key's state is unknown.
void checkLoss(ProgramRun& run, Remote& remote, const QString& why, bool keyed,
               const std::function<qsizetype()>& busyReads) {
    QTest::qWait(1500);
    const QString errors = run.errors();
    QCOMPARE(errors.count(portLostText), 1);
    QVERIFY2(errors.contains(why), qPrintable(errors));
    QCOMPARE(errors.contains(QStringLiteral("The transmitter may still be keyed")), keyed);
    QVERIFY2(!errors.contains(QStringLiteral("was released")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("restart ZELVAR")), qPrintable(errors));

    for (const char* command :
         {"t", "f", "T 1", "T 0", "F 27300000", "E 2", "\\get_dcd", "+\\get_ptt"}) {
        QVERIFY2(remote.ask(QLatin1String(command)) == QStringLiteral("RPRT -6"), command);
    }
    // Choosing the VFO that later commands mean touches no radio.
    QCOMPARE(remote.ask(QStringLiteral("V VFOA")), QStringLiteral("RPRT 0"));
    QCOMPARE(remote.ask(QStringLiteral("v")), QStringLiteral("VFOA"));
    QCOMPARE(run.errors().count(portLostText), 1);

    const qsizetype reads = busyReads();
    QTest::qWait(1500);
    QCOMPARE(busyReads(), reads);

    // The run's end cannot release either, and says so again.
    QCOMPARE(run.stop(), 0);
    QCOMPARE(run.errors().count(QStringLiteral("The transmitter may still be keyed")),
             keyed ? 2 : 0);
}

// A link's device lost while the program runs on the device's host.
struct Loss {
    // What a table of losses gives, row by row (addLossColumns()).
    QStringList hostOptions; // among them the faults the device starts with
    QByteArray fault;        // the host's command that ends the device; empty: hostOptions do
    bool keyed = false;      // the transmitter keyed over the remote control first
    QString finder;          // the remote command that meets the loss; empty: the poll
    QString why;             // the link's words for the loss
    // What the link's test adds.
    QString host;       // the device's host program
    QString portOption; // the program's --port=...
    QString keyWritten; // the line of the host's log that shows the key written
    QString finderAnswer = QStringLiteral("RPRT -6");
    // The busy reads the device's log (its path) holds.
    std::function<qsizetype(const QString&)> busyReads;
};

// The columns of a table of losses, as Loss names them.
void addLossColumns() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("finder");
    QTest::addColumn<QString>("why");
}

// The loss of the table's current row.
Loss currentLoss() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QByteArray, fault);
    QFETCH(bool, keyed);
    QFETCH(QString, finder);
    QFETCH(QString, why);
    Loss loss;
    loss.hostOptions = hostOptions;
    loss.fault = fault;
    loss.keyed = keyed;
    loss.finder = finder;
    loss.why = why;
    return loss;
}

// Runs the program on the device until the loss, then checks what every link
// must do after it (checkLoss).
void checkLostWhileRunning(const Loss& loss) {
    QTemporaryDir folder;
    const QString commands = commandFifo(folder.path());
    QVERIFY(!commands.isEmpty());
    const uint16_t tcpPort = freePort();
    ProgramRun run(folder.path(), loss.host,
                   loss.hostOptions + QStringList{QStringLiteral("--commands"), commands},
                   {loss.portOption, QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    Remote remote;
    QVERIFY2(remote.connect(tcpPort), qPrintable(run.errors()));
    if (loss.keyed || !loss.fault.isEmpty()) {
        QVERIFY(startedUp(remote));
    }
    if (loss.keyed) {
        QCOMPARE(remote.ask(QStringLiteral("T 1")), QStringLiteral("RPRT 0"));
        QVERIFY(run.waitForLog(loss.keyWritten));
    }
    if (!loss.fault.isEmpty()) {
        QVERIFY(sendCommand(commands, loss.fault));
        QVERIFY(run.waitForLog(QStringLiteral("command ") + QString::fromLatin1(loss.fault)));
    }
    if (!loss.finder.isEmpty()) {
        QCOMPARE(remote.ask(loss.finder), loss.finderAnswer);
    }
    QVERIFY2(run.waitForErrors(portLostText), qPrintable(run.errors()));

    checkLoss(run, remote, loss.why, loss.keyed, [&] { return loss.busyReads(run.logPath()); });
}

} // namespace programRun
