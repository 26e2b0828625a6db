// OFF on a settings folder that refuses the save: the error box says which
// file, the window stays open, and the old file is as it was.
#include "support/errorBoxes.h"
#include "support/files.h"
#include "support/stationFixture.h"

#include <QProcess>
#include <QStorageInfo>
#include <QTest>

namespace {

const QByteArray oldFile = "; the operator's station\n[START]\nFREQTIME=27300\n[MEMO]\nM1=home\n";

// Puts the folder back however the test ends.
struct Undo {
    QString program;
    QStringList arguments;
    ~Undo();
};

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

Undo::~Undo() {
    if (!program.isEmpty()) {
        run(program, arguments);
    }
}

} // namespace

class SaveFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void aRefusedSaveKeepsTheWindowAndTheOldFile_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a folder that cannot be written") << QStringLiteral("immutable folder");
        QTest::newRow("a full disk") << QStringLiteral("full disk");
        QTest::newRow("a link to /dev/full") << QStringLiteral("link to /dev/full");
    }

    void aRefusedSaveKeepsTheWindowAndTheOldFile() {
        QFETCH(QString, fault);
        Station station;
        const QString folder = QFileInfo(station.settingsPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        Undo undo;
        if (fault == QLatin1String("link to /dev/full")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), station.settingsPath()));
        } else {
            if (fault == QLatin1String("full disk")) {
                if (!run(QStringLiteral("mount"),
                         {"-t", "tmpfs", "-o", "size=16k", "tmpfs", folder})) {
                    QSKIP("needs the right to mount a small file system (root)");
                }
                undo.program = QStringLiteral("umount");
                undo.arguments = {folder};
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
            } else {
                if (!run(QStringLiteral("chattr"), {"+i", folder})) {
                    QSKIP("needs chattr on a file system that keeps the immutable flag (root)");
                }
                undo.program = QStringLiteral("chattr");
                undo.arguments = {QStringLiteral("-i"), folder};
            }
        }

        ErrorBoxes boxes;
        station.tick(); // the VFO is set up on 27200 kHz
        QTest::mouseClick(station.controls->offButton, Qt::LeftButton);
        QTRY_COMPARE(boxes.texts().size(), 1);
        QCOMPARE(boxes.texts().front(),
                 QStringLiteral("Unable to write to %1.").arg(station.settingsPath()));
        QVERIFY(station.window->isVisible());
        if (fault == QLatin1String("link to /dev/full")) {
            QCOMPARE(QFileInfo(station.settingsPath()).symLinkTarget(),
                     QStringLiteral("/dev/full"));
        } else {
            QCOMPARE(readAll(station.settingsPath()), oldFile);
        }
    }
};

QTEST_MAIN(SaveFaultsTest)
#include "saveFaultsTest.moc"
