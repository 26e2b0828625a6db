// SPDX-License-Identifier: GPL-3.0-or-later
// A start that fails at a desktop (openbox on a private X server): the
// reason goes to standard error as before, and the same reason is shown in
// the error box, which waits for the operator; OK ends the program with
// status 2. The box's text is read over AT-SPI, as a screen reader reads it.
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "support/desktopSession.h" // after the Qt headers

namespace {

// The box's text for a reason: a full stop added after a letter or digit.
QString boxText(const QString& reason) {
    return !reason.isEmpty() && reason.back() > QLatin1Char('.') ? reason + QLatin1Char('.')
                                                                 : reason;
}

} // namespace

class StartFailureBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString missing = session_.start();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable(missing));
        }
        if (QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")})
                .isEmpty()) {
            QSKIP("needs python3 and pyatspi (Debian: python3-pyatspi)");
        }
    }

    // Options for the run; what the reason starts with.
    void theReasonIsShownInABox_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("reason");
        QTest::newRow("an option it does not know")
            << QStringList{"--frobnicate"} << "unknown option: --frobnicate";
        QTest::newRow("a value it refuses")
            << QStringList{"--rigctl-port=0"} << "--rigctl-port: 0 is not a TCP port";
        QTest::newRow("a port that is not there")
            << QStringList{"--port=nosuchport"} << "no parallel port named nosuchport";
        QTest::newRow("the settings in use by a zelvar already running")
            << QStringList{"--port=sim"} << "";
        QTest::newRow("the remote-control port taken")
            << QStringList{"--port=sim", "--rigctl-port=TAKEN"} << "--rigctl-port: ";
    }

    void theReasonIsShownInABox() {
        QFETCH(QStringList, options);
        QFETCH(QString, reason);
        QTemporaryDir config;
        QProcess first;
        if (QTest::currentDataTag() ==
            QLatin1String("the settings in use by a zelvar already running")) {
            QProcessEnvironment alone = session_.environment();
            alone.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            alone.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            DesktopSession::endsWithTheTest(first);
            first.setProcessEnvironment(alone);
            first.start(QStringLiteral(ZELVAR_PROGRAM), {QStringLiteral("--port=sim")});
            QVERIFY(first.waitForStarted());
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += first.readAllStandardError()).contains("driving"),
                                     30000);
        }
        QTcpServer taken;
        for (QString& option : options) {
            if (option.endsWith(QLatin1String("=TAKEN"))) {
                QVERIFY(taken.listen(QHostAddress::LocalHost));
                option.replace(QLatin1String("TAKEN"), QString::number(taken.serverPort()));
            }
        }

        QProcessEnvironment environment = session_.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        QProcess program;
        DesktopSession::endsWithTheTest(program);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVAR_PROGRAM), options);
        QVERIFY(program.waitForStarted());

        XInput input(session_.display());
        Window box = 0;
        QTRY_VERIFY_WITH_TIMEOUT((box = input.findClient(QStringLiteral("zelvar"))) != 0, 30000);
        QCOMPARE(input.title(box), QStringLiteral("zelvar"));
        // Standard error has said it before the box came.
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QString prefix = QStringLiteral("zelvar: ");
        QString said;
        for (const QString& line : errors.split(u'\n')) {
            if (said.isEmpty() && line.startsWith(prefix + reason)) {
                said = line.mid(prefix.size());
            }
        }
        QVERIFY2(!said.isEmpty(), qPrintable(errors));
        QStringList tree;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tree = accessibleTree()).contains(QStringLiteral("label\t%1").arg(boxText(said))),
            30000);
        QVERIFY2(tree.contains(QStringLiteral("push button\tOK")), qPrintable(tree.join('\n')));
        session_.screenshot(
            QStringLiteral("startFailureBoxTest-%1")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        // The box waits for the operator.
        QCOMPARE(program.state(), QProcess::Running);
        input.activate(box);
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(input), box, 20000);
        input.keyDown(XK_Return);
        input.keyUp(XK_Return);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);

        if (first.state() != QProcess::NotRunning) {
            first.terminate();
            QVERIFY(first.waitForFinished(30000));
        }
    }

private:
    // Role and name of every object the program shows, a line each.
    QStringList accessibleTree() const {
        QProcess tree;
        tree.setProcessEnvironment(session_.environment());
        tree.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ZELVAR_ACCESSIBLE_TREE), QStringLiteral("zelvar"),
                    QStringLiteral("tree")});
        tree.waitForFinished(60000);
        QStringList nodes;
        for (const QString& line :
             QString::fromUtf8(tree.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            nodes << line.section(u'\t', 1, 2);
        }
        return nodes;
    }
    static Window activeWindow(const XInput& input) {
        const std::vector<long> active =
            input.numbers(DefaultRootWindow(input.display()), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : static_cast<Window>(active.front());
    }

    DesktopSession session_{DesktopSession::Accessibility::On};
};

QTEST_GUILESS_MAIN(StartFailureBoxTest)
#include "startFailureBoxTest.moc"
