// SPDX-License-Identifier: GPL-3.0-or-later
// A run's shape: the windows in their order and places, nothing sent to the
// radio before the event loop runs, and an end that saves nothing unless OFF.
#include "app/run.h"
#include "settings/stationSettings.h"
#include "support/files.h"
#include "support/recorderPort.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QByteArray operatorFile = "; keep this comment\n[START]\nFREQTIME=27300\n[MEMO]\nM1=home\n";

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString path_;

private slots:
    void init() {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        path_ = config_.path() + QStringLiteral("/zelvar/VESKORA.ini");
        QDir(config_.path() + QStringLiteral("/zelvar")).removeRecursively();
    }

    void theWindowsTakeTheirPlaces() {
        StationState station;
        RecorderPort port;
        RadioLink link(station, port);
        StationCore core(station, link);
        HelpViewer help(QStringLiteral("/nonexistent/manual.html"));
        StationWindows windows(station, core, help);

        QVERIFY(windows.mainWindow.isVisible());
        QCOMPARE(windows.mainWindow.windowTitle(), QStringLiteral("ZELVAR "));
        QCOMPARE(windows.mainWindow.size(), QSize(393, 105));
        QCOMPARE(windows.mainWindow.minimumSize(), windows.mainWindow.maximumSize());
        QVERIFY(!(windows.mainWindow.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(windows.mainWindow.windowFlags() & Qt::WindowMinimizeButtonHint);
        const QRect screen = windows.mainWindow.screen()->availableGeometry();
        // Centred to within the window frame's margin.
        QVERIFY(qAbs(windows.mainWindow.geometry().center().x() - screen.center().x()) <= 3);
        QVERIFY(qAbs(windows.mainWindow.geometry().center().y() - screen.center().y()) <= 3);

        QVERIFY(!windows.bandDialog().isVisible());
        QCOMPARE(windows.bandDialog().windowTitle(), QStringLiteral("frequensy_setup"));
        QCOMPARE(windows.bandDialog().size(), QSize(393, 136));
        QVERIFY(!windows.channelDialog().isVisible());
        QCOMPARE(windows.channelDialog().windowTitle(), QStringLiteral("memoSetup"));
        QCOMPARE(windows.channelDialog().size(), QSize(401, 275));

        // Only the main window ends the run when it closes.
        QVERIFY(windows.mainWindow.testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(!windows.bandDialog().testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(!windows.channelDialog().testAttribute(Qt::WA_QuitOnClose));

        // Nothing reaches the radio before the event loop runs.
        QVERIFY(port.accesses().empty());
    }

    // The dialogs would only hold the main window's first frame up: they are
    // built after it, unasked, or as soon as the display asks for one.
    void theDialogsComeAfterTheFirstFrame() {
        StationState station;
        RecorderPort port;
        RadioLink link(station, port);
        StationCore core(station, link);
        HelpViewer help(QStringLiteral("/nonexistent/manual.html"));
        const auto dialogTitles = [] {
            QStringList titles;
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                if (window->windowTitle() == QLatin1String("frequensy_setup") ||
                    window->windowTitle() == QLatin1String("memoSetup")) {
                    titles << window->windowTitle();
                }
            }
            return titles;
        };
        {
            StationWindows windows(station, core, help);
            QVERIFY(dialogTitles().isEmpty());
            QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow));
            QTRY_COMPARE(dialogTitles().size(), 2);
            QVERIFY(!windows.bandDialog().isVisible());
        }
        StationWindows windows(station, core, help);
        windows.mainWindow.onDisplayClicked();
        QVERIFY(windows.bandDialog().isVisible());
        QCOMPARE(dialogTitles().size(), 2);
    }

    void closingTheWindowSavesNothing_data() {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("no settings file") << false;
        QTest::newRow("an operator's file") << true;
    }

    void closingTheWindowSavesNothing() {
        QFETCH(bool, fileThere);
        if (fileThere) {
            QDir().mkpath(QFileInfo(path_).absolutePath());
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(operatorFile);
        }
        StationState station;
        loadSettings(station);
        RecorderPort port;
        RadioLink link(station, port);
        StationCore core(station, link);
        HelpViewer help(QStringLiteral("/nonexistent/manual.html"));
        StationWindows windows(station, core, help);
        station.startKhz = 26500;
        station.channels[1].name = QStringLiteral("changed");
        QVERIFY(windows.mainWindow.close());
        QVERIFY(!windows.mainWindow.isVisible());
        QCOMPARE(QFile::exists(path_), fileThere);
        if (fileThere) {
            QCOMPARE(readAll(path_), operatorFile);
        }
    }

    void aSignalEndsTheRunCleanlyAndSavesNothing_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void aSignalEndsTheRunCleanlyAndSavesNothing() {
        QFETCH(int, signal);
        QDir().mkpath(QFileInfo(path_).absolutePath());
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(operatorFile);
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAR_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // Wait until the event loop runs: the first poll has loaded the synthesizer.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("driving"),
                                 10000);
        QTest::qWait(500);
        ::kill(static_cast<pid_t>(program.processId()), signal);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readAll(path_), operatorFile);
    }
};

QTEST_MAIN(StartupTest)
#include "startupTest.moc"
