// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with a trace: however a catchable signal ends the run,
// the trace file is whole (a value change dump ends on its bare timestamp).
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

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

} // namespace

class TraceTest : public QObject {
    Q_OBJECT

private slots:
    void wholeAfterSignal_data();
    void wholeAfterSignal();
};

void TraceTest::wholeAfterSignal_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("file");

    QTest::newRow("SIGTERM, value change dump") << int(SIGTERM) << "run.vcd";
    QTest::newRow("SIGINT, text log") << int(SIGINT) << "run.log";
    QTest::newRow("SIGHUP, value change dump") << int(SIGHUP) << "run.vcd";
}

void TraceTest::wholeAfterSignal() {
    QFETCH(int, signal);
    QFETCH(QString, file);

    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM),
                  {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + path});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesTerm(program.processId()), 30000);
    QTest::qWait(500); // let the run make its first load
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(
        errors.contains(QStringLiteral("zelvar: driving the simulated radio, traced to ") + path),
        qPrintable(errors));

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

QTEST_GUILESS_MAIN(TraceTest)
#include "traceTest.moc"
