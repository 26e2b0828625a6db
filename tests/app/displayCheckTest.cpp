// SPDX-License-Identifier: GPL-3.0-or-later
// With no display at all the program says so in one line and ends with
// status 2, instead of Qt's abort; with a display, or a platform that needs
// none, it goes on.
#include "app/displayCheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class DisplayCheckTest : public QObject {
    Q_OBJECT

private slots:
    void reasons_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE
        QTest::addColumn<bool>("missing");

        QTest::newRow("nothing set") << QStringList{} << true;
        QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << true;
        QTest::newRow("an X display") << QStringList{"DISPLAY=:0"} << false;
        QTest::newRow("a Wayland display") << QStringList{"WAYLAND_DISPLAY=wayland-1"} << false;
        QTest::newRow("offscreen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        QTest::newRow("a platform with options")
            << QStringList{"QT_QPA_PLATFORM=vnc:size=800x600"} << false;
        QTest::newRow("xcb without DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << true;
        QTest::newRow("xcb with DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"} << false;
        QTest::newRow("wayland without its display")
            << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:1"} << true;
        QTest::newRow("wayland, then xcb with DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"} << false;
    }

    void reasons() {
        QFETCH(QStringList, environment);
        QFETCH(bool, missing);
        QProcessEnvironment given;
        for (const QString& entry : environment) {
            given.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        }
        QCOMPARE(!missing, missingDisplayReason(given).isEmpty());
    }

    // Where a start that fails also shows a box: only where a person sees it.
    void aBoxIsSeen_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE
        QTest::addColumn<bool>("seen");
        QTest::newRow("nothing set") << QStringList{} << false;
        QTest::newRow("a DISPLAY nobody answers") << QStringList{"DISPLAY=:999"} << false;
        QTest::newRow("xcb named, a DISPLAY nobody answers")
            << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:999"} << false;
        QTest::newRow("a Wayland display") << QStringList{"WAYLAND_DISPLAY=wayland-1"} << true;
        QTest::newRow("wayland named, its display there")
            << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=wayland-1"} << true;
        QTest::newRow("offscreen, whatever the displays")
            << QStringList{"QT_QPA_PLATFORM=offscreen", "WAYLAND_DISPLAY=wayland-1"} << false;
        QTest::newRow("vnc") << QStringList{"QT_QPA_PLATFORM=vnc", "WAYLAND_DISPLAY=wayland-1"}
                             << false;
    }

    void aBoxIsSeen() {
        QFETCH(QStringList, environment);
        QProcessEnvironment given;
        for (const QString& entry : environment) {
            given.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        }
        QTEST(desktopDisplayThere(given), "seen");
    }

    void theProgramSaysItInOneLine_data() {
        QTest::addColumn<QString>("platform"); // empty: not set
        QTest::newRow("no platform named") << QString();
        QTest::newRow("xcb named") << QStringLiteral("xcb");
    }

    void theProgramSaysItInOneLine() {
        QFETCH(QString, platform);
        QTemporaryDir config;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        if (!platform.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--port=sim")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("zelvar: no display to open the window on")),
                 qPrintable(errors));
        QCOMPARE(errors.count(QLatin1Char('\n')), 1);
        QVERIFY2(errors.contains(QStringLiteral("--line-test needs no display")),
                 qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(DisplayCheckTest)
#include "displayCheckTest.moc"
