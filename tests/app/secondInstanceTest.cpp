// SPDX-License-Identifier: GPL-3.0-or-later
// One settings file, one program: a second program started on the same
// settings folder is refused before it has read, removed or opened anything
// (status 2, the file and the process holding it named); the lock of a
// program killed with SIGKILL is taken over by the next start, which also
// removes what a killed save left; programs on different settings folders run
// side by side.
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QByteArray operatorFile = "; the operator's\n[START]\nFREQTIME=27300\n";
const QString leftBySave = QStringLiteral("VESKORA.ini.zelvar-save-Ab12Cd");

// The real program on the simulated radio, on its own settings folder.
struct Program {
    explicit Program(const QString& config, const QStringList& more = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        process.setProcessEnvironment(environment);
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(ZELVAR_PROGRAM),
                      QStringList{QStringLiteral("--port=sim")} + more);
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Waits until its event loop runs: the first poll has loaded the radio.
    bool running() {
        for (int wait = 0; wait < 200 && !said.contains("radio: receiving"); ++wait) {
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning) {
                break;
            }
            said += process.readAllStandardError();
        }
        return said.contains("radio: receiving");
    }
    qint64 pid() const { return process.processId(); }
    // Ends it as the signals do, and gives its exit status.
    int end() {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        process.waitForFinished(10000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QProcess process;
    QByteArray said;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The process the lock file names.
qint64 lockHolder(const QString& lock) {
    return readAll(lock).split('\n').front().toLongLong();
}

} // namespace

class SecondInstanceTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString folder_;
    QString path_;

private slots:
    void init() {
        QVERIFY(config_.isValid());
        folder_ = config_.path() + QStringLiteral("/zelvar");
        path_ = folder_ + QStringLiteral("/VESKORA.ini");
        QDir(folder_).removeRecursively();
        writeFile(path_, operatorFile);
    }

    void aSecondProgramOnTheSameSettingsIsRefused() {
        Program first(config_.path());
        QVERIFY2(first.running(), first.said.constData());
        QCOMPARE(lockHolder(path_ + QStringLiteral(".lock")), first.pid());
        // As if the first were in the middle of a save: the second must not
        // take its temporary file away, nor open the port (and its trace).
        writeFile(folder_ + QLatin1Char('/') + leftBySave, "[START]\n");
        const QString trace = config_.path() + QStringLiteral("/second.log");

        QProcess second;
        second.setProcessEnvironment(first.process.processEnvironment());
        second.start(QStringLiteral(ZELVAR_PROGRAM),
                     {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + trace});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 2);
        const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("zelvar: the settings file %1 is in use by "
                                                  "process %2 (zelvar); ")
                                       .arg(path_)
                                       .arg(first.pid())),
                 qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("XDG_CONFIG_HOME")), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("driving")), qPrintable(errors));
        QVERIFY(!QFile::exists(trace));
        QVERIFY(QFile::exists(folder_ + QLatin1Char('/') + leftBySave));
        QCOMPARE(readAll(path_), operatorFile);

        QCOMPARE(first.process.state(), QProcess::Running);
        QCOMPARE(first.end(), 0);
        QVERIFY(!QFile::exists(path_ + QStringLiteral(".lock")));
    }

    void aKilledProgramsLockIsTakenOver() {
        const QString lock = path_ + QStringLiteral(".lock");
        qint64 killed = 0;
        {
            Program first(config_.path());
            QVERIFY2(first.running(), first.said.constData());
            killed = first.pid();
            ::kill(static_cast<pid_t>(killed), SIGKILL);
            QVERIFY(first.process.waitForFinished(10000));
        }
        QCOMPARE(lockHolder(lock), killed);
        // What a save killed with it would have left.
        writeFile(folder_ + QLatin1Char('/') + leftBySave, "[START]\n");

        Program next(config_.path());
        QVERIFY2(next.running(), next.said.constData());
        QCOMPARE(lockHolder(lock), next.pid());
        QVERIFY(!QFile::exists(folder_ + QLatin1Char('/') + leftBySave));
        QCOMPARE(readAll(path_), operatorFile);
        QCOMPARE(next.end(), 0);
    }

    void programsOnDifferentSettingsRunSideBySide() {
        QTemporaryDir other;
        Program first(config_.path());
        Program second(other.path());
        QVERIFY2(first.running(), first.said.constData());
        QVERIFY2(second.running(), second.said.constData());
        QTest::qWait(500);
        QCOMPARE(first.process.state(), QProcess::Running);
        QCOMPARE(second.process.state(), QProcess::Running);
        QCOMPARE(first.end(), 0);
        QCOMPARE(second.end(), 0);
    }
};

QTEST_GUILESS_MAIN(SecondInstanceTest)
#include "secondInstanceTest.moc"
