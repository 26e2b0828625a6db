// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a screen reader sees it over AT-SPI: every control a
// role and a name that speaks, presses that act as clicks, state changes in
// the names, and the dialogs. Runs the program on a private X server with its
// own session bus and accessibility bus; the tree is read by pyatspi.
#include "support/xServer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/xInput.h" // after the Qt headers

namespace {

// One object of the tree: role, name, actions, checked.
struct Node {
    QString role;
    QString name;
    QString actions;
    bool checked = false;
};

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (server_.display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        for (const char* tool : {"dbus-daemon", "python3"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP("needs dbus-daemon and python3 (Debian: dbus, python3-pyatspi)");
            }
        }
        if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))) {
            QSKIP("needs the accessibility bus (Debian: at-spi2-core)");
        }
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), server_.display());
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment_.insert(QStringLiteral("HOME"), runtime_.path());
        environment_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        bus_.setProcessEnvironment(environment_);
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        QVERIFY(bus_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus_.canReadLine(), 10000);
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                            QString::fromLatin1(bus_.readLine().trimmed()));

        accessibilityBus_.setProcessEnvironment(environment_);
        accessibilityBus_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                {QStringLiteral("--launch-immediately")});
        QVERIFY(accessibilityBus_.waitForStarted());

        QProcessEnvironment program = environment_;
        program.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        program.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.path());
        program_.setProcessEnvironment(program);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--port=sim")});
        QVERIFY(program_.waitForStarted());
        // Up once the first poll has tuned the VFO.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("Frequency 27200 kHz")).role == "label",
                                 30000);
    }

    void cleanupTestCase() {
        for (QProcess* process : {&program_, &accessibilityBus_, &bus_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    }

    void theMainWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("actions");
        QTest::newRow("the window") << "ZELVAR"
                                    << "frame"
                                    << "";
        for (int k = 1; k <= 8; ++k) {
            QTest::addRow("M%d", k) << QStringLiteral("Memory channel %1").arg(k) << "radio button"
                                    << "Press";
        }
        QTest::newRow("VFO") << "VFO"
                             << "radio button"
                             << "Press";
        QTest::newRow("SCAN") << "Scan"
                              << "check box"
                              << "Press";
        QTest::newRow("OFF") << "Off"
                             << "push button"
                             << "Press";
        QTest::newRow("HELP") << "Help"
                              << "push button"
                              << "Press";
        QTest::newRow("RX/TX") << "Receiving"
                               << "label"
                               << "";
        QTest::newRow("BUSY") << "Channel free"
                              << "label"
                              << "";
        QTest::newRow("display") << "Frequency 27200 kHz"
                                 << "label"
                                 << "";
        QTest::newRow("slider") << "Tuning, 27200 kHz"
                                << "slider"
                                << "SetFocus,Increase,Decrease";
        // A momentary key cannot be held through an action: none is offered.
        QTest::newRow("PUSH TO TALK") << "Push to talk"
                                      << "push button"
                                      << "SetFocus";
    }

    void theMainWindow() {
        QFETCH(QString, name);
        const Node node = find(name);
        QTEST(node.role, "role");
        QTEST(node.actions, "actions");
        QCOMPARE(find(QStringLiteral("VFO")).checked, true);
    }

    // Pressed as a screen reader presses: the channel is selected, and the
    // display and the slider say so.
    void aPressSelectsAChannel() {
        QVERIFY(
            run({QStringLiteral("press"), QStringLiteral("Memory channel 3")}).contains("pressed"));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("Memory channel 3, ch 16cr")).role == "label",
                                 10000);
        QVERIFY(find(QStringLiteral("Memory channel 3")).checked);
        QVERIFY(!find(QStringLiteral("VFO")).checked);
        QCOMPARE(find(QStringLiteral("Tuning, memory channel 3")).role, QStringLiteral("slider"));
    }

    // F11 opens the dialog of the mode: in memory mode the channels, each
    // field named.
    void theChannelDialogsFieldsHaveNames() {
        XInput input(server_.display());
        QVERIFY(input.isOpen());
        const Window window = input.findWindow({393, 105});
        QVERIFY(window != 0);
        input.focus(window);
        QTest::qWait(300);
        input.keyDown(XK_F11);
        input.keyUp(XK_F11);
        QTRY_COMPARE_WITH_TIMEOUT(find(QStringLiteral("Memory channels")).role,
                                  QStringLiteral("dialog"), 10000);
        for (int k = 1; k <= 8; ++k) {
            for (const char* field :
                 {"name", "receive frequency, kHz", "transmit frequency, kHz"}) {
                const QString name =
                    QStringLiteral("Channel %1 %2").arg(k).arg(QLatin1String(field));
                QVERIFY2(find(name).role == QStringLiteral("text"), qPrintable(name));
            }
        }
    }

private:
    QStringList run(const QStringList& arguments) {
        QProcess tree;
        tree.setProcessEnvironment(environment_);
        tree.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(ZELVAR_ACCESSIBLE_TREE), QStringLiteral("zelvar")} +
                       arguments);
        tree.waitForFinished(60000);
        return QString::fromUtf8(tree.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    Node find(const QString& name) {
        for (const QString& line : run({QStringLiteral("tree")})) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() == 5 && fields[2] == name) {
                return {fields[1], fields[2], fields[3], fields[4] == u"checked"};
            }
        }
        return {};
    }

    PrivateXServer server_;
    QTemporaryDir runtime_;
    QProcessEnvironment environment_;
    QProcess bus_;
    QProcess accessibilityBus_;
    QProcess program_;
};

QTEST_GUILESS_MAIN(AccessibilityTest)
#include "accessibilityTest.moc"
