// SPDX-License-Identifier: GPL-3.0-or-later
// The settings lock against the lock files it may find: one whose holder
// still runs keeps it out, untouched; one whose holder has gone (ended, its
// number taken by another program, from before the machine last started) is
// taken over; one from another machine is left to the operator. And against
// Qt's QLockFile, which earlier runs of the program locked with: each keeps
// the other out.
#include "settings/settingsLock.h"
#include "support/files.h"
#include "support/refusedChanges.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// A lock file as QLockFile writes it: the process, the program, the host, the
// machine's and the boot's ids.
QByteArray lockText(qint64 pid, const QString& program, const QString& host,
                    const QByteArray& machine, const QByteArray& boot) {
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' + host.toUtf8() + '\n' +
           machine + '\n' + boot + '\n';
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class SettingsLockTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString path_;
    QString lockPath_;
    QProcess sleeper_; // a live process of another program than this one
    qint64 endedPid_ = 0;

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("VESKORA.ini"));
        lockPath_ = path_ + QStringLiteral(".lock");
        sleeper_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(sleeper_.waitForStarted());
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted());
        endedPid_ = ended.processId();
        QVERIFY(ended.waitForFinished());
    }

    void cleanupTestCase() {
        sleeper_.kill();
        sleeper_.waitForFinished();
    }

    void cleanup() { QFile::remove(lockPath_); }

    void aLockFileFound_data() {
        QTest::addColumn<QByteArray>("found");
        QTest::addColumn<int>("ageSeconds"); // how long ago it was written
        QTest::addColumn<bool>("flockHeld"); // held with flock, as every live holder keeps it
        QTest::addColumn<bool>("takenOver");
        QTest::addColumn<QString>("said"); // how the problem begins when it is not
        const QString host = QSysInfo::machineHostName();
        const QByteArray machine = QSysInfo::machineUniqueId();
        const QByteArray boot = QSysInfo::bootUniqueId();
        const qint64 sleeper = sleeper_.processId();
        const QString inUse = QStringLiteral("the settings file %1 is in use by ").arg(path_);

        QTest::newRow("a live holder")
            << lockText(sleeper, "sleep", host, machine, boot) << 0 << true << false
            << inUse + QStringLiteral("process %1 (sleep); end that one first").arg(sleeper);
        QTest::newRow("a holder that has ended")
            << lockText(endedPid_, "sleep", host, machine, boot) << 0 << false << true << QString();
        QTest::newRow("its number taken by another program")
            << lockText(sleeper, "zelvar", host, machine, boot) << 0 << false << true << QString();
        // Another run of the same program has the number now; it keeps no
        // flock on this lock file.
        QTest::newRow("its number taken by another run of the same program")
            << lockText(sleeper, "sleep", host, machine, boot) << 0 << false << true << QString();
        QTest::newRow("from before the machine last started")
            << lockText(sleeper, "sleep", host, machine, "an earlier boot") << 0 << false << true
            << QString();
        QTest::newRow("from Qt before 5.10, a holder that has ended")
            << QByteArray::number(endedPid_) + "\nzelvar\n" + host.toUtf8() + '\n'
            << 0 << false << true << QString();
        QTest::newRow("from another machine")
            << lockText(endedPid_, "zelvar", "radio-shack", "another machine", "its boot") << 0
            << false << false
            << inUse + QStringLiteral("process %1 (zelvar) on host radio-shack; end it first, or, "
                                      "if it no longer runs, remove %2")
                           .arg(endedPid_)
                           .arg(lockPath_);
        QTest::newRow("no holder written yet")
            << QByteArray() << 0 << false << false
            << inUse + QStringLiteral("another program (lock %1)").arg(lockPath_);
        // Made, then a crash or a power cut before its holder reached the disk.
        QTest::newRow("no holder written, left by a crash")
            << QByteArray() << 60 << false << true << QString();
    }

    void aLockFileFound() {
        QFETCH(QByteArray, found);
        QFETCH(int, ageSeconds);
        QFETCH(bool, flockHeld);
        QFETCH(bool, takenOver);
        QFETCH(QString, said);
        writeFile(lockPath_, found);
        // A holder of its own: an open of the file apart from the lock's.
        QFile holder(lockPath_);
        QVERIFY(holder.open(QIODevice::ReadOnly));
        if (flockHeld) {
            QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        if (ageSeconds != 0) {
            QFile file(lockPath_);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
        }
        {
            const SettingsLock lock(QFile::encodeName(path_));
            if (takenOver) {
                QCOMPARE(lock.state(), SettingsLock::State::Held);
                const QList<QByteArray> lines = readAll(lockPath_).split('\n');
                QCOMPARE(lines.value(0).toLongLong(), QCoreApplication::applicationPid());
                QCOMPARE(lines.value(1), "settingsLockTest");
            } else {
                QCOMPARE(lock.state(), SettingsLock::State::HeldElsewhere);
                QVERIFY2(lock.problem().startsWith(said), qPrintable(lock.problem()));
                QCOMPARE(readAll(lockPath_), found);
            }
        }
        // Only a lock of its own goes with it.
        QCOMPARE(QFile::exists(lockPath_), !takenOver);
    }

    // Something no program locks with stands at the lock's place: it is said
    // as what it is, at once (a FIFO is never opened to wait for a writer),
    // and left as it is.
    void whatIsNoLockFileIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << "fifo"
                                << "is a FIFO (a named pipe), not a lock file";
        QTest::newRow("a folder") << "folder"
                                  << "is a folder, not a lock file";
        QTest::newRow("a dangling link") << "dangling"
                                         << "is a link to /nonexistent/lock, which does not exist";
        QTest::newRow("a link to a file") << "link"
                                          << "is a link to %1, not a lock file";
    }

    void whatIsNoLockFileIsNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QByteArray lock = QFile::encodeName(lockPath_);
        const QString linked = folder_.filePath(QStringLiteral("linked"));
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(lock.constData(), 0644) == 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(lockPath_));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(QStringLiteral("/nonexistent/lock"), lockPath_));
        } else {
            writeFile(linked, lockText(sleeper_.processId(), "sleep", {}, {}, {}));
            QVERIFY(QFile::link(linked, lockPath_));
            said = said.arg(linked);
        }
        {
            const SettingsLock settingsLock(QFile::encodeName(path_));
            QCOMPARE(settingsLock.state(), SettingsLock::State::Unusable);
            QCOMPARE(settingsLock.problem(),
                     QStringLiteral("cannot lock the settings file %1: %2 %3; remove it, then "
                                    "start ZELVAR again")
                         .arg(path_, lockPath_, said));
        }
        struct stat entry {};
        QVERIFY(::lstat(lock.constData(), &entry) == 0);
        QCOMPARE(S_ISFIFO(entry.st_mode), kind == QLatin1String("fifo"));
        QCOMPARE(S_ISDIR(entry.st_mode), kind == QLatin1String("folder"));
        QCOMPARE(S_ISLNK(entry.st_mode),
                 kind == QLatin1String("dangling") || kind == QLatin1String("link"));
        QDir().rmdir(lockPath_);
        QFile::remove(linked);
    }

    // Settings folders whose settings files link to one file share the lock
    // beside that file.
    void aLinkedSettingsFileIsLockedWhereItLeads() {
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("station.ini"));
        writeFile(file, "[START]\n");
        QTemporaryDir first;
        QTemporaryDir second;
        for (const QTemporaryDir* folder : {&first, &second}) {
            QVERIFY(QFile::link(file, folder->filePath(QStringLiteral("VESKORA.ini"))));
        }
        const SettingsLock held(QFile::encodeName(first.filePath(QStringLiteral("VESKORA.ini"))));
        QCOMPARE(held.state(), SettingsLock::State::Held);
        QVERIFY(QFile::exists(file + QStringLiteral(".lock")));
        QVERIFY(!QFile::exists(first.filePath(QStringLiteral("VESKORA.ini.lock"))));
        const SettingsLock refused(
            QFile::encodeName(second.filePath(QStringLiteral("VESKORA.ini"))));
        QCOMPARE(refused.state(), SettingsLock::State::HeldElsewhere);
    }

    void qtLockFilesAndThisLockKeepEachOtherOut() {
        {
            const SettingsLock lock(QFile::encodeName(path_));
            QCOMPARE(lock.state(), SettingsLock::State::Held);
            QLockFile earlier(lockPath_);
            QVERIFY(!earlier.tryLock(0));
            QCOMPARE(earlier.error(), QLockFile::LockFailedError);
        }
        QLockFile earlier(lockPath_);
        QVERIFY(earlier.tryLock(0));
        const QByteArray written = readAll(lockPath_);
        {
            const SettingsLock lock(QFile::encodeName(path_));
            QCOMPARE(lock.state(), SettingsLock::State::HeldElsewhere);
        }
        QCOMPARE(readAll(lockPath_), written);
    }

    void aFolderThatTakesNoFileLeavesTheRunUnlocked() {
        Undo undo;
        if (!refuseChanges(folder_.path(), undo)) {
            QSKIP("needs chattr on a file system that keeps the immutable flag (root)");
        }
        const SettingsLock lock(QFile::encodeName(path_));
        QCOMPARE(lock.state(), SettingsLock::State::Unavailable);
        QCOMPARE(
            lock.problem(),
            QStringLiteral("cannot lock the settings file %1: %2 cannot be made: %3")
                .arg(path_, lockPath_,
                     // An immutable folder refuses as the system refuses anyone.
                     QString::fromLocal8Bit(std::strerror(
                         undo.steps.first().first == QLatin1String("chattr") ? EPERM : EACCES))));
    }
};

QTEST_GUILESS_MAIN(SettingsLockTest)
#include "settingsLockTest.moc"
