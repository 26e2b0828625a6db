// SPDX-License-Identifier: GPL-3.0-or-later
// The station state's settings file: defaults, value forms, what a save
// keeps, and what a refused write does.
#include "settings/settingsFile.h"
#include "radio/stationState.h"
#include "settings/integerText.h"
#include "settings/stationSettings.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool sameState(const StationState& a, const StationState& b) {
    if (a.bandLowKhz != b.bandLowKhz || a.bandHighKhz != b.bandHighKhz ||
        a.startKhz != b.startKhz) {
        return false;
    }
    for (int k = 1; k <= channelCount; ++k) {
        if (a.channels[k].name != b.channels[k].name ||
            a.channels[k].receiveKhz != b.channels[k].receiveKhz ||
            a.channels[k].transmitKhz != b.channels[k].transmitKhz) {
            return false;
        }
    }
    return true;
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString path_;

    StationState loaded(const QByteArray& file) {
        writeAll(path_, file);
        StationState state;
        loadSettings(state);
        return state;
    }

private slots:
    void init() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        path_ = config_.path() + QStringLiteral("/zelvar/VESKORA.ini");
        QDir(config_.path()).removeRecursively();
        QDir().mkpath(config_.path());
    }

    void settingsLiveInTheConfigFolder() {
        QCOMPARE(settingsFilePath(), QFile::encodeName(path_));
        const QByteArray inHome =
            QFile::encodeName(QDir::homePath() + QStringLiteral("/.config/zelvar/VESKORA.ini"));
        qputenv("XDG_CONFIG_HOME", "");
        QCOMPARE(settingsFilePath(), inHome);
        // A relative path is no base folder: it would name a different file in
        // every folder the program is started from.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(settingsFilePath(), inHome);
        qputenv("XDG_CONFIG_HOME", "./config");
        QCOMPARE(settingsFilePath(), inHome);
    }

    // A folder named on a machine set up in another encoding ("Björn" in
    // Latin-1) is the environment's bytes, not text made of them.
    void aFolderNamedInAnotherEncodingKeepsItsBytes() {
        const QByteArray home = qgetenv("HOME");
        const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
        qputenv("XDG_CONFIG_HOME", "/srv/Bj\xF6rn");
        QCOMPARE(settingsFilePath(), QByteArray("/srv/Bj\xF6rn/zelvar/VESKORA.ini"));
        qputenv("XDG_CONFIG_HOME", "");
        qputenv("HOME", "/home/Bj\xF6rn/");
        QCOMPARE(settingsFilePath(), QByteArray("/home/Bj\xF6rn/.config/zelvar/VESKORA.ini"));
    }

    void noFileGivesTheDefaultsAndASaveWritesAll27Keys() {
        StationState state;
        state.bandLowKhz = 1;
        state.channels[4].name = QStringLiteral("changed");
        loadSettings(state);
        QVERIFY(sameState(state, StationState()));
        QCOMPARE(state.channels[1].name, QStringLiteral("ch 1 cr"));
        QCOMPARE(state.channels[8].receiveKhz, 27220);
        QCOMPARE(state.channels[2].transmitKhz, 27065);
        QVERIFY(!QFile::exists(path_));

        saveSettings(state, 27200);
        QCOMPARE(readAll(path_), readAll(QStringLiteral(ZELVAR_FIXTURES "/defaults.ini")));
    }

    void integerValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("freqMin"); // FREQMIN, default 27000
        QTest::addColumn<int>("r3");      // R3, default 27150

        QTest::newRow("plain") << QByteArray("26500") << 26500 << 26500;
        QTest::newRow("plus sign") << QByteArray("+27200") << 27200 << 27200;
        QTest::newRow("minus zero") << QByteArray("-0") << 0 << 0;
        QTest::newRow("negative") << QByteArray("-5") << -5 << -5;
        QTest::newRow("leading blanks") << QByteArray("   27200") << 27200 << 27200;
        QTest::newRow("leading zeros") << QByteArray("027200") << 27200 << 27200;
        QTest::newRow("trailing blank") << QByteArray("27200 ") << 27000 << 27150;
        QTest::newRow("dollar hex") << QByteArray("$6A1E") << 27166 << 27166;
        QTest::newRow("0x hex") << QByteArray("0x7FFFFFFF") << 2147483647 << 2147483647;
        QTest::newRow("x hex") << QByteArray("x6a1e") << 27166 << 27166;
        QTest::newRow("X hex") << QByteArray("X6A1E") << 27166 << 27166;
        QTest::newRow("0X hex") << QByteArray("0X6A1E") << 27166 << 27166;
        QTest::newRow("eight hex digits wrap") << QByteArray("$FFFFFFFF") << -1 << -1;
        QTest::newRow("nine hex digits") << QByteArray("$0FFFFFFFF") << 27000 << 27150;
        QTest::newRow("prefix alone") << QByteArray("$") << 27000 << 27150;
        QTest::newRow("sign before hex") << QByteArray("-$10") << 27000 << 27150;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647 << 2147483647;
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL)
                                  << int(-2147483648LL);
        QTest::newRow("overflow") << QByteArray("2147483648") << 27000 << 27150;
        QTest::newRow("negative overflow") << QByteArray("-2147483649") << 27000 << 27150;
        QTest::newRow("exponent") << QByteArray("1e4") << 27000 << 27150;
        QTest::newRow("letters") << QByteArray("abc") << 27000 << 27150;
        QTest::newRow("empty") << QByteArray("") << 27000 << 27150;
        QTest::newRow("sign alone") << QByteArray("-") << 27000 << 27150;
        QTest::newRow("decimal point") << QByteArray("27200.0") << 27000 << 27150;
        QTest::newRow("tab before") << QByteArray("\t27200") << 27200 << 27200;
        QTest::newRow("nul inside") << QByteArray("272\0"
                                                  "00",
                                                  6)
                                    << 272 << 272;
        QTest::newRow("not utf-8") << QByteArray("27\xff"
                                                 "200")
                                   << 27000 << 27150;
    }

    void integerValues() {
        QFETCH(QByteArray, value);
        QFETCH(int, freqMin);
        QFETCH(int, r3);
        const StationState state =
            loaded("[START]\nFREQMIN=" + value + "\n[FREQ]\nR3=" + value + "\n");
        QCOMPARE(state.bandLowKhz, freqMin);
        QCOMPARE(state.channels[3].receiveKhz, r3);
        QCOMPARE(state.bandHighKhz, 27450);
        QCOMPARE(state.channels[2].receiveKhz, 27065);
    }

    void integerTextAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("field text") << QStringLiteral("27200") << true << 27200;
        QTest::newRow("blank digits") << QStringLiteral("200  ") << false << 0;
        QTest::newRow("spaces only") << QStringLiteral("     ") << false << 0;
        QTest::newRow("leading spaces") << QStringLiteral("  42") << true << 42;
        QTest::newRow("tab is no blank") << QStringLiteral("\t42") << false << 0;
        QTest::newRow("arabic digits") << QString::fromUtf8("\xd9\xa1\xd9\xa2") << false << 0;
    }

    void integerTextAlone() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const std::optional<int32_t> parsed = parseInteger(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(*parsed, value);
        }
    }

    void nameValues_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("m1");

        QTest::newRow("missing key") << QByteArray("[MEMO]\nM2=x\n") << QStringLiteral("ch 1 cr");
        QTest::newRow("missing section")
            << QByteArray("[START]\nM1=x\n") << QStringLiteral("ch 1 cr");
        QTest::newRow("empty value") << QByteArray("[MEMO]\nM1=\n") << QString();
        QTest::newRow("blanks only") << QByteArray("[MEMO]\nM1=   \n") << QString();
        QTest::newRow("long name whole")
            << QByteArray("[MEMO]\nM1=home base 27\n") << QStringLiteral("home base 27");
        QTest::newRow("trailing blanks kept")
            << QByteArray("[MEMO]\nM1=abc    \n") << QStringLiteral("abc    ");
        QTest::newRow("blanks around key and after =")
            << QByteArray("[MEMO]\n  m1 \t=  a b \n") << QStringLiteral("a b ");
        QTest::newRow("case of section and key")
            << QByteArray("[memo]\nm1=low\n") << QStringLiteral("low");
        QTest::newRow("first duplicate key wins")
            << QByteArray("[MEMO]\nM1=one\nM1=two\n") << QStringLiteral("one");
        QTest::newRow("first duplicate section wins")
            << QByteArray("[MEMO]\nM2=x\n[MEMO]\nM1=late\n") << QStringLiteral("ch 1 cr");
        QTest::newRow("utf-8") << QByteArray(
                                      "[MEMO]\nM1=\xd0\x9a\xd0\xb0\xd0\xbd\xd0\xb0\xd0\xbb\n")
                               << QString::fromUtf8("\xd0\x9a\xd0\xb0\xd0\xbd\xd0\xb0\xd0\xbb");
        QTest::newRow("not utf-8: windows-1251") << QByteArray("[MEMO]\nM1=a\xff"
                                                               "b\n")
                                                 << QString::fromUtf8("a\xd1\x8f"
                                                                      "b");
        QTest::newRow("nul ends the value")
            << QByteArray("[MEMO]\nM1=ab\0cd\n", 15) << QStringLiteral("ab");
        QTest::newRow("crlf") << QByteArray("[MEMO]\r\nM1=dos\r\n") << QStringLiteral("dos");
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[MEMO]\nM1=bom\n") << QStringLiteral("bom");
        QTest::newRow("header without ]")
            << QByteArray("[MEMO\nM1=lost\n") << QStringLiteral("ch 1 cr");
        QTest::newRow("key without =")
            << QByteArray("[MEMO]\nM1\nM1=after\n") << QStringLiteral("after");
        QTest::newRow("comment is no key")
            << QByteArray("[MEMO]\n;M1=no\nM1=yes\n") << QStringLiteral("yes");
        QTest::newRow("no final line end") << QByteArray("[MEMO]\nM1=end") << QStringLiteral("end");
        QTest::newRow("byte-order mark inside a value")
            << QByteArray("[MEMO]\nM1=\xEF\xBB\xBFx\n")
            << QString(QChar(0xFEFF)) + QLatin1Char('x');
        QTest::newRow("key with a cut-off utf-8 tail")
            << QByteArray("[MEMO]\nM1\xC4=wrong\nM1=right\n") << QStringLiteral("right");
        QTest::newRow("value with =") << QByteArray("[MEMO]\nM1=a=b\n") << QStringLiteral("a=b");
    }

    void nameValues() {
        QFETCH(QByteArray, file);
        QFETCH(QString, m1);
        QCOMPARE(loaded(file).channels[1].name, m1);
    }

    void stringsAreReadUpTo2047Characters() {
        const QByteArray longName(5000, 'n');
        QCOMPARE(loaded("[MEMO]\nM1=" + longName + "\n").channels[1].name,
                 QString(2047, QLatin1Char('n')));
    }

    // What the display showed is what a save keeps: the name as it was read.
    void aNameLongerThanIsReadIsSavedAsRead() {
        const QByteArray file =
            "[MEMO]\nM1=  " + QByteArray(5000, 'n') + "\nM2=" + QByteArray(2047, 'm') + "\n";
        StationState state = loaded(file);
        saveSettings(state, state.startKhz);
        const QByteArray saved = readAll(path_);
        QVERIFY2(saved.startsWith("[MEMO]\nM1=" + QByteArray(2047, 'n') +
                                  "\nM2=" + QByteArray(2047, 'm') + "\n"),
                 saved.left(80).constData());
    }

    // Something that is there but cannot be read: said with its reason, the
    // defaults run, and no save replaces it, even once it could be read;
    // once it is gone, a save makes the file anew.
    void somethingThereThatCannotBeReadIsSaidAndKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder, not a file";
        QTest::newRow("a FIFO") << "fifo"
                                << "it is a FIFO (a named pipe), not a file";
        QTest::newRow("a link to a device") << "device"
                                            << "it is a device, not a file";
        QTest::newRow("a dangling link")
            << "dangling"
            << "it is a link to /nonexistent/station.ini, which does not exist";
        QTest::newRow("a file over 64 MiB")
            << "large"
            << "it is 67108865 bytes long, over the 64 MiB a settings file may have";
    }

    void somethingThereThatCannotBeReadIsSaidAndKept() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray path = QFile::encodeName(path_);
        QDir().mkpath(QFileInfo(path_).absolutePath());
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path_));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(path.constData(), 0644) == 0);
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path_));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(QStringLiteral("/nonexistent/station.ini"), path_));
        } else {
            writeAll(path_, "[START]\nFREQTIME=27300\n");
            QFile file(path_);
            QVERIFY(file.resize(64 * 1024 * 1024 + 1));
        }
        StationState state;
        QCOMPARE(loadSettings(state),
                 QStringLiteral("the settings file %1 cannot be read (%2): ZELVAR runs on the "
                                "defaults and leaves the file as it is. Make it a file ZELVAR may "
                                "read, or move it away, then start ZELVAR again")
                     .arg(path_, reason));
        QVERIFY(sameState(state, StationState()));
        if (kind == QLatin1String("large")) {
            // Readable now, but not what this run read.
            QFile file(path_);
            QVERIFY(file.resize(qstrlen("[START]\nFREQTIME=27300\n")));
        }
        QVERIFY_THROWS_EXCEPTION(SettingsWriteError, saveSettings(state, 27200));
        struct stat entry {};
        QVERIFY(::lstat(path.constData(), &entry) == 0);
        if (kind == QLatin1String("large")) {
            QCOMPARE(readAll(path_), QByteArray("[START]\nFREQTIME=27300\n"));
        }

        QVERIFY(QFile::remove(path_) || QDir().rmdir(path_));
        saveSettings(state, 27200);
        saveSettings(state, 27205);
        QVERIFY(readAll(path_).startsWith("[START]\nFREQTIME=27205\n"));
    }

    void aSaveKeepsTheOperatorsLinesAndReplacesValuesInPlace() {
        StationState state = loaded(readAll(QStringLiteral(ZELVAR_FIXTURES "/operator.ini")));
        QCOMPARE(state.bandLowKhz, 26500);
        QCOMPARE(state.channels[1].name, QStringLiteral("home"));
        QCOMPARE(state.channels[3].name, QString());
        state.bandLowKhz = 27000;
        saveSettings(state, 27300);
        QCOMPARE(readAll(path_), readAll(QStringLiteral(ZELVAR_FIXTURES "/operator-saved.ini")));
    }

    void whatASaveWritesLoadsBack() {
        StationState state;
        state.bandLowKhz = 26005;
        state.bandHighKhz = 27995;
        state.channels[1].name = QStringLiteral("abc    ");
        state.channels[2].name = QString();
        state.channels[3].name = QStringLiteral("line\nbreak");
        state.channels[4].receiveKhz = -1;
        state.channels[8].transmitKhz = 2147483647;
        saveSettings(state, -5);
        StationState back;
        loadSettings(back);
        QCOMPARE(back.startKhz, -5);
        QCOMPARE(back.bandLowKhz, 26005);
        QCOMPARE(back.channels[1].name, QStringLiteral("abc    "));
        QCOMPARE(back.channels[2].name, QString());
        QCOMPARE(back.channels[3].name, QStringLiteral("line break"));
        QCOMPARE(back.channels[4].receiveKhz, -1);
        QCOMPARE(back.channels[8].transmitKhz, 2147483647);
        QVERIFY(!readAll(path_).contains("M2=\nM2"));
    }

    void badFilesLoadAndASaveKeepsTheirLines_data() {
        QTest::addColumn<QByteArray>("file");
        QRandomGenerator random(1234);
        QByteArray noise(64 * 1024, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random.bounded(256));
        }
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random bytes") << noise;
        QTest::newRow("nul bytes") << QByteArray("[START]\nFREQMIN=\0\0\0\n\0\0[MEMO]\n", 27);
        QTest::newRow("one line of 1 MB") << QByteArray(1024 * 1024, 'x');
        QTest::newRow("10 MB")
            << QByteArray("[MEMO]\nM1=big\n") +
                   QByteArray(10 * 1024 * 1024 / 16, '\0').replace('\0', "k=0123456789abc\n");
        QTest::newRow("lone cr") << QByteArray("[START]\rFREQMIN=1\r[MEMO]\r");
    }

    void badFilesLoadAndASaveKeepsTheirLines() {
        QFETCH(QByteArray, file);
        StationState state = loaded(file);
        saveSettings(state, state.startKhz);
        const QByteArray saved = readAll(path_);
        // Every line of the old file that is no key of ours is still there.
        const QList<QByteArray> before = file.split('\n');
        qsizetype from = 0;
        for (const QByteArray& line : before) {
            if (line.contains('=') || line.trimmed().startsWith('[')) {
                continue;
            }
            const qsizetype at = saved.indexOf(line, from);
            QVERIFY2(at >= 0, line.left(40).toHex().constData());
            from = at;
        }
        StationState back;
        loadSettings(back);
        QVERIFY(sameState(back, state));
    }

    // The old file is replaced by a new one in one rename: a reader that has
    // the old one open still reads it whole, the path gives the new one, and
    // the new file keeps the old one's mode and, for a link, the link.
    void aSaveReplacesTheWholeFileAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a plain file") << QStringLiteral("plain");
        QTest::newRow("a file only its owner may read") << QStringLiteral("private");
        QTest::newRow("a link to a file in another folder") << QStringLiteral("link");
    }

    void aSaveReplacesTheWholeFileAtOnce() {
        QFETCH(QString, kind);
        const QByteArray old = "; the operator's\n[START]\nFREQTIME=27300\n";
        QString file = path_;
        if (kind == QLatin1String("link")) {
            file = config_.path() + QStringLiteral("/elsewhere/station.ini");
            writeAll(file, old);
            QDir().mkpath(QFileInfo(path_).absolutePath());
            QVERIFY(QFile::link(file, path_));
        } else {
            writeAll(path_, old);
        }
        if (kind == QLatin1String("private")) {
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        }
        const QFile::Permissions mode = QFile::permissions(file);
        QFile reader(file);
        QVERIFY(reader.open(QIODevice::ReadOnly));

        StationState state;
        loadSettings(state);
        saveSettings(state, 27205);
        QCOMPARE(reader.readAll(), old);
        const QByteArray saved = readAll(file);
        QVERIFY(saved.startsWith("; the operator's\n[START]\nFREQTIME=27205\n"));
        QVERIFY(saved.contains("R16=27220\n"));
        QCOMPARE(QFile::permissions(file), mode);
        if (kind == QLatin1String("link")) {
            QCOMPARE(QFileInfo(path_).symLinkTarget(), file);
        }
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(file).fileName()});
    }

    // What a killed save leaves has a name of its own; nothing else beside
    // the file is touched.
    void staleSavesAreRemovedAndNothingElse_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // file, folder or link
        QTest::addColumn<bool>("removed");
        QTest::newRow("a killed save's file")
            << QStringLiteral("VESKORA.ini.zelvar-save-Ab12Cd") << "file" << true;
        QTest::newRow("the operator's backup")
            << QStringLiteral("VESKORA.ini.bak") << "file" << false;
        QTest::newRow("five letters")
            << QStringLiteral("VESKORA.ini.zelvar-save-Ab12C") << "file" << false;
        QTest::newRow("more after the letters")
            << QStringLiteral("VESKORA.ini.zelvar-save-Ab12Cd.old") << "file" << false;
        QTest::newRow("another file's save")
            << QStringLiteral("OTHER.ini.zelvar-save-Ab12Cd") << "file" << false;
        QTest::newRow("a folder of that name")
            << QStringLiteral("VESKORA.ini.zelvar-save-Ab12Cd") << "folder" << false;
        QTest::newRow("a link of that name")
            << QStringLiteral("VESKORA.ini.zelvar-save-Ab12Cd") << "link" << false;
    }

    void staleSavesAreRemovedAndNothingElse() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString folder = QFileInfo(path_).absolutePath();
        const QString beside = folder + QLatin1Char('/') + name;
        const QString linked = config_.path() + QStringLiteral("/linked");
        writeAll(path_, "[START]\nFREQTIME=27300\n");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(beside));
        } else if (kind == QLatin1String("link")) {
            writeAll(linked, "keep\n");
            QVERIFY(QFile::link(linked, beside));
        } else {
            writeAll(beside, "[START]\nFREQTIME=1\n");
        }
        QCOMPARE(removeStaleSaves(QFile::encodeName(path_)), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(beside) || QFileInfo(beside).isSymLink(), !removed);
        QCOMPARE(readAll(path_), QByteArray("[START]\nFREQTIME=27300\n"));
        if (kind == QLatin1String("link")) {
            QCOMPARE(readAll(linked), QByteArray("keep\n"));
        }
    }

    void aRefusedWriteNamesTheFileAndLosesNothing_data() {
        QTest::addColumn<QString>("blocker"); // what stands where the folder or file should be
        QTest::newRow("a file where the folder should be") << QStringLiteral("folder-is-file");
        QTest::newRow("a link to a device") << QStringLiteral("link-to-device");
        QTest::newRow("a folder where the file should be") << QStringLiteral("file-is-folder");
    }

    void aRefusedWriteNamesTheFileAndLosesNothing() {
        QFETCH(QString, blocker);
        const QString folder = config_.path() + QStringLiteral("/zelvar");
        if (blocker == QLatin1String("folder-is-file")) {
            writeAll(folder, "not a folder\n");
        } else if (blocker == QLatin1String("link-to-device")) {
            QDir().mkpath(folder);
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), path_));
        } else {
            QDir().mkpath(path_);
        }
        StationState state;
        loadSettings(state);
        QVERIFY(sameState(state, StationState()));
        try {
            saveSettings(state, 27200);
            QFAIL("the save was not refused");
        } catch (const SettingsWriteError& error) {
            const QStringList lines = QString::fromUtf8(error.what()).split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("Unable to write to ") + path_);
            QVERIFY(!lines[1].isEmpty());
        }
        if (blocker == QLatin1String("folder-is-file")) {
            QCOMPARE(readAll(folder), QByteArray("not a folder\n"));
        } else if (blocker == QLatin1String("link-to-device")) {
            QCOMPARE(QFileInfo(path_).symLinkTarget(), QStringLiteral("/dev/full"));
            QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
        } else {
            QVERIFY(QFileInfo(path_).isDir());
        }
    }
};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "settingsFileTest.moc"
