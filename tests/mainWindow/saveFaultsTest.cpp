// SPDX-License-Identifier: GPL-3.0-or-later
// OFF on a settings folder that refuses the save: the error box says which
// file and why, once; the window stays open, and the old file is as it was,
// byte for byte. A folder that takes no new file but holds a file that may be
// written gets the file written in place.
#include "support/errorBoxes.h"
#include "support/files.h"
#include "support/refusedChanges.h"
#include "support/stationFixture.h"

#include <QTest>

namespace {

const QByteArray oldFile = "; the operator's station\n[START]\nFREQTIME=27300\n[MEMO]\nM1=home\n";

} // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void aRefusedSaveKeepsTheWindowAndTheOldFile_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // the box's second line; empty: any
        QTest::newRow("a file that cannot be written in a folder that cannot be written")
            << QStringLiteral("immutable") << QString();
        QTest::newRow("a full disk")
            << QStringLiteral("full disk") << QStringLiteral("No space left on device.");
        QTest::newRow("a link to /dev/full") << QStringLiteral("link to /dev/full") << QString();
    }

    void aRefusedSaveKeepsTheWindowAndTheOldFile() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        Station station;
        const QString folder = QFileInfo(station.settingsPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        Undo undo;
        if (fault == QLatin1String("link to /dev/full")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), station.settingsPath()));
        } else {
            if (fault == QLatin1String("full disk")) {
                if (!runToEnd(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=16k", "tmpfs", folder})) {
                    QSKIP("needs the right to mount a small file system (root)");
                }
                undo.steps.append({QStringLiteral("umount"), {folder}});
            }
            QFile file(station.settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldFile);
            file.close();
            if (fault == QLatin1String("full disk")) {
                QFile filler(folder + QStringLiteral("/filler"));
                QVERIFY(filler.open(QIODevice::WriteOnly));
                const QByteArray block(1024, 'f');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            } else if (!refuseChanges(station.settingsPath(), undo) ||
                       !refuseChanges(folder, undo)) {
                QSKIP("needs chattr on a file system that keeps the immutable flag (root)");
            }
        }

        ErrorBoxes boxes;
        station.tick(); // the VFO is set up on 27200 kHz
        QTest::mouseClick(station.controls->offButton, Qt::LeftButton);
        QTRY_COMPARE(boxes.texts().size(), 1);
        const QStringList lines = boxes.texts().front().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Unable to write to %1").arg(station.settingsPath()));
        if (!reason.isEmpty()) {
            QCOMPARE(lines[1], reason);
        }
        QVERIFY(station.window->isVisible());
        if (fault == QLatin1String("link to /dev/full")) {
            QCOMPARE(QFileInfo(station.settingsPath()).symLinkTarget(),
                     QStringLiteral("/dev/full"));
        } else {
            QCOMPARE(readAll(station.settingsPath()), oldFile);
        }
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::System);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QStringLiteral("VESKORA.ini")});
        // Shown once: nothing comes after it.
        QTest::qWait(300);
        QCOMPARE(boxes.texts().size(), 1);
    }

    // No temporary file can be made beside the file: the save goes into the
    // file itself, and OFF ends the run as after any save.
    void aFolderThatTakesNoNewFileGetsTheFileWrittenInPlace() {
        Station station;
        const QString folder = QFileInfo(station.settingsPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        {
            QFile file(station.settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldFile);
        }
        Undo undo;
        if (!refuseChanges(folder, undo)) {
            QSKIP("needs chattr on a file system that keeps the immutable flag (root)");
        }
        ErrorBoxes boxes;
        station.tick();
        QTest::mouseClick(station.controls->offButton, Qt::LeftButton);
        QTRY_VERIFY(!station.window->isVisible());
        QCOMPARE(boxes.texts(), QStringList());
        const QByteArray saved = readAll(station.settingsPath());
        QVERIFY2(saved.startsWith("; the operator's station\n[START]\nFREQTIME=27200\n"),
                 saved.constData());
        QVERIFY(saved.contains("[MEMO]\nM1=CH1\n"));
        QVERIFY(saved.endsWith("R16=27180\n"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("VESKORA.ini")});
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "saveFaultsTest.moc"
