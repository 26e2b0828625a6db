// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces every window of the program uses: the error box, the fonts and
// the help window.
#include "support/errorBoxes.h"
#include "support/windowEvents.h"
#include "widgets/errorBox.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks the title derived from a program path, the full stop added to error text, the window
// fonts and their fallback, the error handler around actions, and the help window.
class ToolkitTest : public QObject {
    Q_OBJECT

private slots:
    // The rows expect the folder and the last extension dropped, a name in all capitals to become
    // a capital followed by lower case, and any name with a lower-case letter kept as is after
    // lowering when its first letter is lower case.
    void titleOfTheProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed") << QStringLiteral("/usr/bin/zelvar") << QStringLiteral("zelvar");
        QTest::newRow("capital kept") << QStringLiteral("/opt/Zelvar") << QStringLiteral("Zelvar");
        QTest::newRow("upper case with extension")
            << QStringLiteral("C:/RADIO/ZELVAR.EXE") << QStringLiteral("Zelvar");
        QTest::newRow("first letter kept") << QStringLiteral("zELVAR") << QStringLiteral("zelvar");
        // Only the part after the last dot is dropped, so "MY.RADIO.bin" keeps "MY.RADIO" and
        // becomes "My.radio".
        QTest::newRow("two dots") << QStringLiteral("/opt/MY.RADIO.bin")
                                  << QStringLiteral("My.radio");
    }

    void titleOfTheProgram() {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(program), title);
    }

    // The rows expect a full stop after a letter, digit, quote or slash, none after a comma,
    // closing parenthesis, full stop or exclamation mark, and an empty message to stay empty.
    void fullStopRule_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << QStringLiteral("Unable to write to /x/VESKORA.ini")
                                << QStringLiteral("Unable to write to /x/VESKORA.ini.");
        QTest::newRow("quote") << QStringLiteral("'2    ' is not a valid integer value")
                               << QStringLiteral("'2    ' is not a valid integer value.");
        QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("slash sorts above") << QStringLiteral("a/") << QStringLiteral("a/.");
        QTest::newRow("comma sorts below") << QStringLiteral("a,") << QStringLiteral("a,");
        QTest::newRow("closing parenthesis") << QStringLiteral("(x)") << QStringLiteral("(x)");
        QTest::newRow("exclamation") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
        QTest::newRow("digit") << QStringLiteral("code 7") << QStringLiteral("code 7.");
        QTest::newRow("empty") << QString() << QString();
    }

    void fullStopRule() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    // drawnWith is the family the font system reports drawing; MS Sans Serif is drawn as itself
    // only at 11 and not bold, otherwise in Tahoma.
    void windowFonts_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("drawnWith");
        QTest::newRow("MS Sans Serif 11, its own size")
            << "MS Sans Serif" << 11 << false << "MS Sans Serif";
        QTest::newRow("MS Sans Serif 19") << "MS Sans Serif" << 19 << false << "Tahoma";
        QTest::newRow("MS Sans Serif 13 bold") << "MS Sans Serif" << 13 << true << "Tahoma";
        QTest::newRow("Tahoma 32 bold") << "Tahoma" << 32 << true << "Tahoma";
    }

    void windowFonts() {
        QFETCH(QString, family);
        QFETCH(int, height);
        QFETCH(bool, bold);
        QFETCH(QString, drawnWith);
        // The Tahoma file from that package is what the window fonts need, so without it the test
        // is skipped.
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
            QSKIP("needs the fonts-wine package");
        }
        loadWindowFonts();
        const QFont font = windowFont(family, height, bold);
        const QFontInfo info(font);
        QCOMPARE(info.family(), drawnWith);
        QCOMPARE(info.bold(), bold);
        // For MS Sans Serif the asked height is checked as the ascent, for Tahoma as the pixel
        // size.
        if (drawnWith == QLatin1String("MS Sans Serif")) {
            QCOMPARE(QFontMetrics(font).ascent(), height);
        } else {
            QCOMPARE(info.pixelSize(), height);
        }
    }

    // A face the machine lacks is drawn in the face the machine draws any
    // sans-serif text in, at the height asked; not in one of the window
    // faces, which are loaded here so that they could be taken for it.
    void aMissingFontFallsBackToACommonSansSerif() {
        loadWindowFonts();
        QFont anySansSerif(QStringLiteral("Sans Serif"));
        anySansSerif.setStyleHint(QFont::SansSerif);
        anySansSerif.setPixelSize(12);
        const QString common = QFontInfo(anySansSerif).family();
        // Were the common face one of the window faces, the comparison below could not tell a
        // fallback from a window face.
        QVERIFY2(common != sansSerifFace && common != tahomaFace, qPrintable(common));

        const QFontInfo info(windowFont(QStringLiteral("No Such Face"), 12));
        QCOMPARE(info.family(), common);
        QCOMPARE(info.pixelSize(), 12);
    }

    void anErrorEndsTheHandlerAndShowsTheStopBox() {
        ErrorBoxes boxes(250);
        int ticksWhileShown = 0;
        QTimer ticker;
        // Counts ticks only while a box is recorded, to show the event loop keeps running while
        // the box is up.
        QObject::connect(&ticker, &QTimer::timeout, [&ticksWhileShown, &boxes] {
            ticksWhileShown += boxes.boxes().isEmpty() ? 0 : 1;
        });
        ticker.start(20);
        bool carriedOn = false;
        guarded([&carriedOn] {
            throw ActionError(QStringLiteral("Unable to write to /nowhere/VESKORA.ini"));
            // Never reached, since the throw leaves the lambda; guarded must not run any further
            // part of the action.
            carriedOn = true;
        });
        QVERIFY(!carriedOn);
        QCOMPARE(boxes.boxes().size(), 1);
        const ErrorBoxes::Box& box = boxes.boxes().front();
        QCOMPARE(box.title, applicationTitle(QCoreApplication::applicationFilePath()));
        // The test binary's own path gives this title through the same rule as titleOfTheProgram.
        QCOMPARE(box.title, QStringLiteral("toolkittest"));
        QCOMPARE(box.text, QStringLiteral("Unable to write to /nowhere/VESKORA.ini."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.applicationModal);
        QVERIFY2(ticksWhileShown > 0, "timers keep running while the box is up");
    }

    void anyExceptionIsCaught() {
        ErrorBoxes boxes;
        // A standard exception is shown through its message, with the full stop rule applied.
        guarded([] { throw std::runtime_error("bad thing"); });
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("bad thing.")});
    }

    void helpOpensTheManualAtItsContents() {
        QTemporaryDir folder;
        const QString manual = folder.filePath(QStringLiteral("manual.html"));
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The heading carries the id "contents", which openContents is expected to use as the
        // fragment of the source.
        file.write("<html><body><h1 id=\"contents\">Contents</h1><p>Tuning</p></body></html>");
        file.close();

        HelpViewer help(manual);
        // No help window exists until openContents is called.
        QVERIFY(findHelpWindow() == nullptr);
        help.openContents();
        QTextBrowser* window = findHelpWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->source().toLocalFile(), manual);
        QCOMPARE(window->source().fragment(), QStringLiteral("contents"));
        QVERIFY(window->toPlainText().contains(QStringLiteral("Tuning")));
        // The help window must not count as a main window, so closing it alone does not end the
        // program.
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));

        help.close();
        QVERIFY(!window->isVisible());
    }

    void aMissingManualIsReportedInTheHelpWindow() {
        HelpViewer help(QStringLiteral("/nonexistent/zelvar/manual.html"));
        help.openContents();
        QTextBrowser* window = findHelpWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        // A missing manual still opens the window, which names the path it looked for.
        QVERIFY(window->toPlainText().contains(QStringLiteral("Help file not found")));
        QVERIFY(window->toPlainText().contains(QStringLiteral("/nonexistent/zelvar/manual.html")));
    }
};

QTEST_MAIN(ToolkitTest)
#include "toolkitTest.moc"
