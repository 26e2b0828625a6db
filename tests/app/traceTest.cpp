// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with a trace: however a catchable signal ends the run,
// the trace file is whole (a value change dump ends on its bare timestamp),
// written straight or through a pipe another program reads; and a trace
// pipe that nobody reads, or whose reader quits, holds up neither the
// radio, nor the remote control, nor the end.
#include "support/programRun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True once the process catches SIGTERM, i.e. its event loop is set up to
// turn the signal into a normal shutdown.
bool catchesTerm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const qulonglong caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (caught & (1ull << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

// A FIFO at path, and the test's end of it to read from (or not), opened
// before the program's so that the program's open does not wait; the
// program does not inherit it, or it would be a reader of its own trace.
int readablePipe(const QString& path) {
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        return -1;
    }
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The last thing the simulated radio said it was doing.
QString lastRadioReport(const QString& errors) {
    QString last;
    for (const QString& line : errors.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("radio: receiving")) ||
            line.startsWith(QStringLiteral("radio: transmitting"))) {
            last = line;
        }
    }
    return last;
}

} // namespace

class TraceTest : public QObject {
    Q_OBJECT

private slots:
    void wholeAfterSignal_data();
    void wholeAfterSignal();
    void pipeNobodyReads_data();
    void pipeNobodyReads();
    void pipeReaderQuits();
};

void TraceTest::wholeAfterSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("piped");

    QTest::newRow("SIGTERM, value change dump") << int(SIGTERM) << "run.vcd" << false;
    QTest::newRow("SIGINT, text log") << int(SIGINT) << "run.log" << false;
    QTest::newRow("SIGHUP, value change dump") << int(SIGHUP) << "run.vcd" << false;
    QTest::newRow("SIGTERM, value change dump through cat") << int(SIGTERM) << "run.vcd" << true;
    QTest::newRow("SIGINT, text log through cat") << int(SIGINT) << "run.log" << true;
}

void TraceTest::wholeAfterSignal() {
    QFETCH(int, signal);
    QFETCH(QString, file);
    QFETCH(bool, piped);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    // Through a pipe, cat writes the file; the program traces into the pipe,
    // named as the file is so that it picks the same format.
    QString traced = path;
    QProcess cat;
    if (piped) {
        traced = dir.filePath(QStringLiteral("pipe-") + file);
        QVERIFY(::mkfifo(QFile::encodeName(traced).constData(), 0600) == 0);
        cat.setStandardOutputFile(path);
        cat.start(QStringLiteral("cat"), {traced});
        QVERIFY(cat.waitForStarted());
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM),
                  {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + traced});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(program.processId()), 30000);
    QTest::qWait(500); // let the run make its first load
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    if (piped) {
        QVERIFY(cat.waitForFinished(30000));
    }

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(
        errors.contains(QStringLiteral("zelvar: driving the simulated radio, traced to ") + traced),
        qPrintable(errors));
    QVERIFY2(!errors.contains(QStringLiteral("zelvar: warning")), qPrintable(errors));

    QFile trace(path);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    QVERIFY(text.isEmpty() || text.endsWith('\n')); // no access cut in half
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (file.endsWith(QStringLiteral(".vcd"))) {
        QVERIFY(lines.contains(QStringLiteral("$enddefinitions $end")));
        QVERIFY2(QRegularExpression(QStringLiteral("^#\\d+$")).match(lines.last()).hasMatch(),
                 qPrintable(lines.last()));
    } else {
        for (const QString& line : lines) {
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ [WR] [0-9A-F]{2}$"))
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
        }
    }
}

void TraceTest::pipeNobodyReads_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("text log") << "stuck.log";
    QTest::newRow("value change dump") << "stuck.vcd";
}

void TraceTest::pipeNobodyReads() {
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    const int readEnd = readablePipe(path);
    QVERIFY(readEnd >= 0);
    const uint16_t tcpPort = programRun::freePort();
    programRun::ProgramRun run(dir.path(), QString(), {},
                               {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + path,
                                QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    programRun::Remote remote;
    QVERIFY2(remote.connect(tcpPort), qPrintable(run.errors()));
    QVERIFY(programRun::startedUp(remote));

    // Loads, each answered, far past what the pipe holds and then past what
    // the program keeps for a slow reader, which it then says.
    const QString stopped = QStringLiteral("zelvar: warning: tracing stopped");
    int loads = 0;
    while (!run.errors().contains(stopped) && loads < 20000) {
        for (int i = 0; i < 100; ++i, ++loads) {
            const QString command =
                loads % 2 == 0 ? QStringLiteral("F 27205000") : QStringLiteral("F 27210000");
            QCOMPARE(remote.ask(command), QStringLiteral("RPRT 0"));
        }
        run.waitForErrors(stopped, 100);
    }
    QVERIFY2(run.errors().contains(QStringLiteral("nothing reads ") + path +
                                   QStringLiteral(" fast enough")),
             qPrintable(run.errors()));

    // The radio is still there, and keyed; the end releases it.
    QCOMPARE(remote.ask(QStringLiteral("f")),
             loads % 2 == 0 ? QStringLiteral("27210000") : QStringLiteral("27205000"));
    QCOMPARE(remote.ask(QStringLiteral("T 1")), QStringLiteral("RPRT 0"));
    QVERIFY(run.waitForErrors(QStringLiteral("radio: transmitting")));
    QCOMPARE(run.stop(SIGTERM), 0);
    ::close(readEnd);

    const QString errors = run.errors();
    QVERIFY2(lastRadioReport(errors).startsWith(QStringLiteral("radio: receiving")),
             qPrintable(errors));
    QCOMPARE(errors.count(stopped), 1);
}

void TraceTest::pipeReaderQuits() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.log"));
    int readEnd = readablePipe(path);
    QVERIFY(readEnd >= 0);
    // No remote control: nothing else in the program turns SIGPIPE away.
    programRun::ProgramRun run(dir.path(), QString(), {},
                               {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + path});

    // The reader takes the first load's lines, then goes.
    QByteArray read;
    QDeadlineTimer deadline(30000);
    while (read.count('\n') < 110 && !deadline.hasExpired()) {
        pollfd ready{readEnd, POLLIN, 0};
        ::poll(&ready, 1, 100);
        char buffer[4096];
        const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        if (n > 0) {
            read.append(buffer, n);
        }
    }
    QVERIFY2(read.count('\n') >= 110, qPrintable(run.errors()));
    ::close(readEnd);

    // The next busy poll meets the gone reader: said, and the run goes on.
    QVERIFY2(run.waitForErrors(QStringLiteral("zelvar: warning: tracing stopped, the reader of ") +
                               path + QStringLiteral(" has quit")),
             qPrintable(run.errors()));
    QTest::qWait(1000);
    QCOMPARE(run.process().state(), QProcess::Running);
    QCOMPARE(run.stop(SIGTERM), 0);
    QCOMPARE(run.errors().count(QStringLiteral("zelvar: warning")), 1);
}

QTEST_GUILESS_MAIN(TraceTest)
#include "traceTest.moc"
