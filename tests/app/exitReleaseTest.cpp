// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a private X server: PUSH TO TALK held with the mouse
// (through the XTEST extension), then the run ended by SIGTERM or by the
// window's close box. The trace must end with the transmitter released.
#include "support/traceLog.h"
#include "support/xServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "support/xInput.h" // after the Qt headers

class ExitReleaseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitWhileKeyed_data();
    void exitWhileKeyed();

private:
    PrivateXServer server_;
    std::unique_ptr<XInput> input_;
};

void ExitReleaseTest::initTestCase() {
    if (server_.display().isEmpty()) {
        QSKIP("needs Xvfb (Debian: xvfb)");
    }
    input_ = std::make_unique<XInput>(server_.display());
    QVERIFY(input_->isOpen());
}

void ExitReleaseTest::cleanupTestCase() {
    input_.reset();
}

void ExitReleaseTest::exitWhileKeyed_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("ending");
    QTest::newRow("keyed, SIGTERM") << true << "SIGTERM";
    QTest::newRow("keyed, close box") << true << "close";
    QTest::newRow("receiving, SIGTERM") << false << "SIGTERM";
}

void ExitReleaseTest::exitWhileKeyed() {
    QFETCH(bool, keyed);
    QFETCH(QString, ending);

    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("run.log"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), server_.display());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELVAR_PROGRAM),
                  {QStringLiteral("--port=sim"), QStringLiteral("--trace=") + trace});
    QVERIFY(program.waitForStarted());
    // The first poll tick's load: the run is up and its window shown.
    QTRY_VERIFY_WITH_TIMEOUT(traceWrites(trace).size() >= 110, 30000);
    Window window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = input_->findWindow({393, 105})) != 0, 10000);

    if (keyed) {
        // Press the left button on PUSH TO TALK and keep it held.
        input_->moveTo(input_->onScreen(window, {196, 88}));
        input_->buttonDown();
        QTRY_VERIFY_WITH_TIMEOUT(traceWrites(trace).back() == 0x10, 10000);
    }
    const std::size_t before = traceWrites(trace).size();

    if (ending == u"SIGTERM") {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    } else {
        Display* display = input_->display();
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &close);
        XFlush(display);
    }
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    if (keyed) {
        input_->buttonUp();
    }

    const std::vector<uint8_t> writes = traceWrites(trace);
    if (keyed) {
        // Straight from keyed to released: no release handler ran in between.
        QCOMPARE(writes.size(), before + 1);
        QCOMPARE(writes[writes.size() - 2], uint8_t(0x10));
        QCOMPARE(writes.back(), uint8_t(0x00));
    } else {
        QCOMPARE(writes.size(), before);
        QCOMPARE(writes.back(), uint8_t(0x01));
    }
}

QTEST_GUILESS_MAIN(ExitReleaseTest)
#include "exitReleaseTest.moc"
