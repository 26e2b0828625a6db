// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's encodings, with files as other programs write them
// (iconv here): UTF-8; Windows-1251, in which Windows wrote Cyrillic names;
// UTF-16 with a byte-order mark and CRLF, as Windows' Notepad saves an INI
// file. A save keeps the encoding and every byte of a line it does not
// change; a name the encoding cannot hold is refused and nothing is written.
#include "settings/textEncoding.h"
#include "radio/stationState.h"
#include "settings/settingsFile.h"
#include "settings/stationSettings.h"
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// text as iconv writes it in encoding, or nothing when iconv refuses it.
QByteArray iconv(const QString& text, const QString& encoding) {
    // Runs iconv from UTF-8 to encoding. Every failure gives an empty array: iconv not starting,
    // not ending within ten seconds, or ending with an error. Callers read empty as "no iconv" and
    // skip the test.
    QProcess process;
    process.start(QStringLiteral("iconv"),
                  {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), encoding});
    // If iconv is not installed, the start fails here rather than at the exit code.
    if (!process.waitForStarted(10000)) {
        return {};
    }
    process.write(text.toUtf8());
    // Closing the write channel is what lets iconv see the end of its input and exit. Without it,
    // waitForFinished would always run out its ten seconds.
    process.closeWriteChannel();
    // iconv exits non-zero when a character has no form in the target encoding. Discarding its
    // partial output keeps a caller from ever comparing against a truncated file.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput();
}

// What iconv reads bytes as.
QString iconvDecoded(const QByteArray& bytes, const QString& encoding) {
    // Unlike iconv() above, the exit status is not checked here, so whatever iconv decoded before
    // stopping is returned. An empty result therefore also covers iconv being absent.
    QProcess process;
    process.start(QStringLiteral("iconv"),
                  {QStringLiteral("-f"), encoding, QStringLiteral("-t"), QStringLiteral("UTF-8")});
    if (!process.waitForStarted(10000)) {
        return {};
    }
    process.write(bytes);
    process.closeWriteChannel();
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The operator's file: Cyrillic in a comment, in a key of another program and
// in names, one name with blanks before it; no FREQ section.
const QString operatorText = QString::fromUtf8("; Станция на даче\n"
                                               "[START]\n"
                                               "FREQTIME=27200\n"
                                               "FREQMAX=27450\n"
                                               "FREQMIN=27000\n"
                                               "ПОЗЫВНОЙ=Бобёр\n"
                                               "\n"
                                               "[MEMO]\n"
                                               "M1=Дом\n"
                                               "M2=Лес\n"
                                               "M3=ch 16cr\n"
                                               "M4=ch 17cr\n"
                                               "M5=ch 19ce\n"
                                               "M6=ch 20cr\n"
                                               "M7=  Река\n"
                                               "M8=ch 22cr\n");

// The same after FREQTIME became 27305 and M2 "Дача": the FREQ section with
// the defaults is added at the end.
QString savedText() {
    // Each replace matches a whole key=value text that occurs once in operatorText. The added text
    // then starts with "\n", leaving one blank line after "M8=ch 22cr".
    QString text = operatorText;
    text.replace(QStringLiteral("FREQTIME=27200"), QStringLiteral("FREQTIME=27305"));
    text.replace(QString::fromUtf8("M2=Лес"), QString::fromUtf8("M2=Дача"));
    text += QStringLiteral("\n[FREQ]\n");
    const int khz[] = {26960, 27065, 27150, 27160, 27185, 27200, 27205, 27220};
    // R1..R16 cycle through the eight values. For example, k = 9 gives khz[0] = 26960 and k = 16
    // gives khz[7] = 27220.
    for (int k = 1; k <= 16; ++k) {
        text += QStringLiteral("R%1=%2\n").arg(k).arg(khz[(k - 1) % 8]);
    }
    return text;
}

} // namespace

// Needed so Kind can be a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(TextEncoding::Kind)

class TextEncodingTest : public QObject {
    Q_OBJECT

private:
    // One folder serves every test function; init() empties it before each function and each data
    // row.
    QTemporaryDir config_;
    QString path_;

    // text as a file in encoding, with a byte-order mark and CRLF if asked.
    static QByteArray fileBytes(QString text, const QString& encoding, bool byteOrderMark,
                                bool crlf) {
        // CRLF is applied before the mark is prepended, so the mark never shifts a line end. The
        // mark is just the character U+FEFF, encoded by iconv like any other.
        if (crlf) {
            text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        }
        if (byteOrderMark) {
            text.prepend(QChar(0xFEFF));
        }
        return iconv(text, encoding);
    }

    // mkpath is needed because init() leaves only the bare config folder, without the zelvar
    // folder that path_ lies in.
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Shared by the two save tests. The kind column holds what TextEncoding::of must find in the
    // bytes iconv produces for that row.
    static void encodingRows() {
        QTest::addColumn<QString>("encoding"); // iconv's name
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<TextEncoding::Kind>("kind");
        QTest::newRow("UTF-8, as an editor on Linux writes it")
            << QStringLiteral("UTF-8") << false << false << TextEncoding::Kind::Utf8;
        QTest::newRow("UTF-8 with a byte-order mark and CRLF")
            << QStringLiteral("UTF-8") << true << true << TextEncoding::Kind::Utf8;
        QTest::newRow("Windows-1251 and CRLF, as written on Windows")
            << QStringLiteral("CP1251") << false << true << TextEncoding::Kind::Windows1251;
        QTest::newRow("Windows-1251 with Unix line ends")
            << QStringLiteral("CP1251") << false << false << TextEncoding::Kind::Windows1251;
        QTest::newRow("UTF-16LE with a byte-order mark and CRLF, as Notepad saves it")
            << QStringLiteral("UTF-16LE") << true << true << TextEncoding::Kind::Utf16LittleEndian;
        QTest::newRow("UTF-16BE with a byte-order mark")
            << QStringLiteral("UTF-16BE") << true << false << TextEncoding::Kind::Utf16BigEndian;
    }

private slots:
    void init() {
        QVERIFY(config_.isValid());
        // The tests expect loadSettings and saveSettings to work on path_, which lies under this
        // XDG_CONFIG_HOME.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        path_ = config_.path() + QStringLiteral("/zelvar/VESKORA.ini");
        // Removing and recreating the folder starts each row with no settings file and no stray
        // files. The refusal test relies on this when it lists the folder.
        QDir(config_.path()).removeRecursively();
        QDir().mkpath(config_.path());
    }

    void windows1251IsReadAsIconvReadsIt() {
        QByteArray bytes;
        // This is 224 bytes from 0x20 to 0xFF less two, so 222 bytes are compared against iconv's
        // reading.
        for (int byte = 0x20; byte < 0x100; ++byte) {
            if (byte != 0x98 && byte != 0x7F) { // 0x98 is undefined in the code page
                bytes += static_cast<char>(byte);
            }
        }
        const QString expected = iconvDecoded(bytes, QStringLiteral("CP1251"));
        // Decoding 222 bytes gives a non-empty string whenever iconv ran, so empty here can only
        // mean iconv is missing.
        if (expected.isEmpty()) {
            QSKIP("needs iconv (Debian: libc-bin)");
        }
        const TextEncoding encoding(TextEncoding::Kind::Windows1251);
        QCOMPARE(encoding.decode(bytes), expected);
        // encode gives an optional; it must hold exactly the original bytes, not an empty
        // optional.
        QCOMPARE(encoding.encode(expected), std::optional<QByteArray>(bytes));
        // Every byte, the undefined one included, comes back as it was.
        QByteArray all;
        for (int byte = 0; byte < 0x100; ++byte) {
            all += static_cast<char>(byte);
        }
        // Here 0x98 and the control bytes are included, so decode must keep even the byte iconv
        // leaves out in a form that encode turns back into it.
        QCOMPARE(encoding.encode(encoding.decode(all)), std::optional<QByteArray>(all));
    }

    void aFilesEncodingIsFoundFromItsBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TextEncoding::Kind>("kind");
        // The number of leading bytes the mark takes: 3 for UTF-8's EF BB BF, 2 for either UTF-16
        // mark, 0 when there is none.
        QTest::addColumn<int>("byteOrderMark");
        using Kind = TextEncoding::Kind;
        // Empty input, as when no file exists, counts as UTF-8.
        QTest::newRow("no file") << QByteArray() << Kind::Utf8 << 0;
        QTest::newRow("ASCII") << QByteArray("[MEMO]\nM1=home\n") << Kind::Utf8 << 0;
        QTest::newRow("UTF-8 Cyrillic")
            << QByteArray("M1=\xd0\x94\xd0\xbe\xd0\xbc") << Kind::Utf8 << 0;
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFM1=x") << Kind::Utf8 << 3;
        QTest::newRow("Windows-1251 Cyrillic")
            << QByteArray("M1=\xc4\xee\xec") << Kind::Windows1251 << 0;
        // These three rows hold byte sequences that are not valid UTF-8, and each one makes the
        // file Windows-1251.
        QTest::newRow("a cut-off UTF-8 sequence at the end")
            << QByteArray("M1=\xd0") << Kind::Windows1251 << 0;
        QTest::newRow("an over-long UTF-8 form")
            << QByteArray("M1=\xc0\xaf") << Kind::Windows1251 << 0;
        QTest::newRow("a surrogate in UTF-8 form")
            << QByteArray("M1=\xed\xa0\x80") << Kind::Windows1251 << 0;
        QTest::newRow("UTF-16LE mark")
            << QByteArray("\xFF\xFEM\0", 4) << Kind::Utf16LittleEndian << 2;
        QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0M", 4) << Kind::Utf16BigEndian << 2;
        // "\000" ends after three octal digits, so the bytes are M, 0, '1', 0. The explicit size 4
        // keeps the zero bytes. Without a mark, the zeros alone do not make the file UTF-16.
        QTest::newRow("UTF-16 without a mark is no UTF-16")
            << QByteArray("M\0001\0", 4) << Kind::Utf8 << 0;
        // A comment has no say; a name or value in UTF-8 makes the file UTF-8.
        QTest::newRow("a Windows-1251 comment among UTF-8 names")
            << QByteArray("; \xc4\xee\xec\nM1=\xd0\x94\xd0\xbe\xd0\xbc\n") << Kind::Utf8 << 0;
        QTest::newRow("a Windows-1251 comment and ASCII names")
            << QByteArray("  # \xc4\xee\xec\n[MEMO]\nM1=home\n") << Kind::Utf8 << 0;
        QTest::newRow("a line that is neither section nor key, in Windows-1251")
            << QByteArray("\xc4\xee\xec\nM1=\xd0\x94\n") << Kind::Utf8 << 0;
        QTest::newRow("a key in Windows-1251 among UTF-8 names")
            << QByteArray("M1=\xd0\x94\nCALL=\xc4\xee\xec\n") << Kind::Windows1251 << 0;
        QTest::newRow("Windows-1251 names and a UTF-8 comment")
            << QByteArray("; \xd0\x94\nM1=\xc4\xee\xec\n") << Kind::Windows1251 << 0;
    }

    void aFilesEncodingIsFoundFromItsBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(TextEncoding::Kind, kind);
        QFETCH(int, byteOrderMark);
        const TextEncoding encoding = TextEncoding::of(bytes);
        QCOMPARE(encoding.kind(), kind);
        // The bytes are passed again, so the mark size is measured on the data rather than stored
        // from of().
        QCOMPARE(encoding.byteOrderMarkSize(bytes), byteOrderMark);
    }

    // File in, changed keys saved, file out: byte for byte what the other
    // program wrote, but for the changed keys and the section added.
    void aSaveKeepsTheEncodingAndEveryOtherByte_data() { encodingRows(); }

    void aSaveKeepsTheEncodingAndEveryOtherByte() {
        QFETCH(QString, encoding);
        QFETCH(bool, byteOrderMark);
        QFETCH(bool, crlf);
        QFETCH(TextEncoding::Kind, kind);
        const QByteArray before = fileBytes(operatorText, encoding, byteOrderMark, crlf);
        // Both files are built with the same encoding, mark and line ends. Matching expected
        // therefore shows the save kept all three.
        const QByteArray expected = fileBytes(savedText(), encoding, byteOrderMark, crlf);
        if (before.isEmpty() || expected.isEmpty()) {
            QSKIP("needs iconv (Debian: libc-bin)");
        }
        QCOMPARE(TextEncoding::of(before).kind(), kind);
        writeFile(before);

        StationState state;
        loadSettings(state);
        // A channel's index is the number after M, so channels[1] is M1.
        QCOMPARE(state.channels[1].name, QString::fromUtf8("Дом"));
        QCOMPARE(state.channels[2].name, QString::fromUtf8("Лес"));
        // The file has "M7=  Река"; the blanks are not part of the loaded name. The whole-file
        // compare below shows the unchanged line still keeps them.
        QCOMPARE(state.channels[7].name, QString::fromUtf8("Река"));
        QCOMPARE(state.bandHighKhz, 27450);
        state.channels[2].name = QString::fromUtf8("Дача");
        // The second argument becomes FREQTIME, as back.startKhz shows after reloading.
        saveSettings(state, 27305);
        // Only the FREQTIME and M2 lines differ from before, plus the FREQ section appended
        // because operatorText has none.
        QCOMPARE(readAll(path_), expected);

        StationState back;
        loadSettings(back);
        QCOMPARE(back.startKhz, 27305);
        QCOMPARE(back.channels[2].name, QString::fromUtf8("Дача"));
        QCOMPARE(back.channels[1].name, QString::fromUtf8("Дом"));
    }

    // A save of the values the file holds gives back every byte of it.
    void aSaveOfWhatWasLoadedChangesNoByte_data() { encodingRows(); }

    void aSaveOfWhatWasLoadedChangesNoByte() {
        QFETCH(QString, encoding);
        QFETCH(bool, byteOrderMark);
        QFETCH(bool, crlf);
        // savedText already has the FREQ section, so this save has nothing to add and every byte
        // must match.
        const QByteArray file = fileBytes(savedText(), encoding, byteOrderMark, crlf);
        if (file.isEmpty()) {
            QSKIP("needs iconv (Debian: libc-bin)");
        }
        writeFile(file);
        StationState state;
        loadSettings(state);
        saveSettings(state, state.startKhz);
        QCOMPARE(readAll(path_), file);
    }

    // A UTF-8 file that an older program added to in Windows-1251: a comment,
    // a note on a line of its own. The names read as UTF-8; a save of what
    // was loaded changes no byte; a changed name is written in UTF-8, the
    // rest kept.
    void linesInTheOtherEncodingLeaveTheNamesUtf8() {
        const QByteArray comment =
            iconv(QString::fromUtf8("; Станция на даче"), QStringLiteral("CP1251"));
        const QByteArray note = iconv(QString::fromUtf8("Лес у реки"), QStringLiteral("CP1251"));
        if (comment.isEmpty() || note.isEmpty()) {
            QSKIP("needs iconv (Debian: libc-bin)");
        }
        // Only the comment and the note line are in Windows-1251. The note has no '=', so it is
        // neither section nor key and does not make the file Windows-1251.
        const QByteArray file = comment + "\n[MEMO]\n" +
                                QString::fromUtf8("M1=Дом\nM2=Лесхоз\n").toUtf8() + note + "\n" +
                                QString::fromUtf8("M3=Река\n").toUtf8();
        writeFile(file);
        StationState state;
        loadSettings(state);
        QCOMPARE(state.channels[1].name, QString::fromUtf8("Дом"));
        QCOMPARE(state.channels[2].name, QString::fromUtf8("Лесхоз"));
        QCOMPARE(state.channels[3].name, QString::fromUtf8("Река"));
        saveSettings(state, state.startKhz);
        // startsWith leaves room for anything a save appends after the operator's lines. The lines
        // shown, including the Windows-1251 ones, must come back byte for byte.
        QVERIFY(readAll(path_).startsWith(file));

        state.channels[2].name = QString::fromUtf8("Дача");
        // M4 is new: it must be written in UTF-8 right after M3, inside the MEMO section.
        state.channels[4].name = QString::fromUtf8("Мост");
        saveSettings(state, state.startKhz);
        QVERIFY(readAll(path_).startsWith(comment + "\n[MEMO]\n" +
                                          QString::fromUtf8("M1=Дом\nM2=Дача\n").toUtf8() + note +
                                          "\n" + QString::fromUtf8("M3=Река\nM4=Мост\n").toUtf8()));
    }

    void aNameTheEncodingCannotHoldIsRefused_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName");
        // Each character the encoding lacks appears once, in order of first appearance. For
        // example, "ΩΩαΩ" gives "Ωα".
        QTest::addColumn<QString>("missing"); // as the message shows it
        QTest::addColumn<QString>("encodingName");
        QTest::newRow("Greek in Windows-1251")
            << QStringLiteral("CP1251") << QString::fromUtf8("Ωmega") << QString::fromUtf8("Ωmega")
            << QString::fromUtf8("Ω") << QStringLiteral("Windows-1251");
        // The emoji is a surrogate pair in QString but is shown as the one character it is.
        QTest::newRow("a sign beyond 16 bits in Windows-1251")
            << QStringLiteral("CP1251") << QString::fromUtf8("ok\xF0\x9F\x98\x80")
            << QString::fromUtf8("ok\xF0\x9F\x98\x80") << QString::fromUtf8("\xF0\x9F\x98\x80")
            << QStringLiteral("Windows-1251");
        QTest::newRow("each missing character once")
            << QStringLiteral("CP1251") << QString::fromUtf8("ΩΩαΩ") << QString::fromUtf8("ΩΩαΩ")
            << QString::fromUtf8("Ωα") << QStringLiteral("Windows-1251");
        // A lone surrogate has no printable form, so both the name and the missing character show
        // it as U+D800.
        QTest::newRow("half a surrogate pair in UTF-8")
            << QStringLiteral("UTF-8") << QString(QChar(0xD800)) + QLatin1Char('x')
            << QStringLiteral("U+D800x") << QStringLiteral("U+D800") << QStringLiteral("UTF-8");
    }

    void aNameTheEncodingCannotHoldIsRefused() {
        QFETCH(QString, encoding);
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        QFETCH(QString, missing);
        QFETCH(QString, encodingName);
        // Written with CRLF and no mark, in the same way for every row.
        const QByteArray before = fileBytes(operatorText, encoding, false, true);
        if (before.isEmpty()) {
            QSKIP("needs iconv (Debian: libc-bin)");
        }
        writeFile(before);
        StationState state;
        loadSettings(state);
        state.channels[3].name = name;
        try {
            saveSettings(state, 27305);
            QFAIL("the save was not refused");
        } catch (const SettingsWriteError& error) {
            // The message is two lines: where the write failed, then which channel and characters
            // were refused.
            const QStringList lines = QString::fromUtf8(error.what()).split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("Unable to write to ") + path_);
            QCOMPARE(lines[1], QStringLiteral("Channel 3's name \"%1\" has \"%2\", which the "
                                              "settings file's encoding, %3, cannot hold. Use "
                                              "other characters, or convert the file to UTF-8.")
                                   .arg(shownName, missing, encodingName));
        }
        // After the refusal, the file is unchanged and the folder holds only VESKORA.ini. No
        // partly written or temporary file is left beside it.
        QCOMPARE(readAll(path_), before);
        QCOMPARE(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("VESKORA.ini")});
    }
};

// Gives the test a QCoreApplication with no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TextEncodingTest)
#include "textEncodingTest.moc"
