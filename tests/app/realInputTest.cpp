// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a private X server, driven with real key and mouse
// events (XTEST): what reached the radio is read from its own trace. The
// transmitter must be on exactly while PUSH TO TALK is held, whatever the
// X server's auto-repeat, the program's own windows and the signals do.
#include "support/cpuLoad.h"
#include "support/programRun.h"
#include "support/tracedProgram.h"
#include "support/xServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "support/xInput.h" // after the Qt headers

namespace {

const QSize mainWindowSize(393, 105);
const QPoint pushToTalkPlace(196, 88);
const QPoint displayPlace(268, 20);
const QPoint offButtonPlace(376, 11);

bool endsWith(const QStringList& log, const QStringList& tail) {
    return log.size() >= tail.size() && log.mid(log.size() - tail.size()) == tail;
}

} // namespace

class RealInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (server_.display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        input_ = std::make_unique<XInput>(server_.display());
        QVERIFY(input_->isOpen());
    }

    // Five holds of 1.5 s with the server's auto-repeat on and both cores
    // busy: each repeat keys again on the transmit frequency, and the only
    // release, receive load and transmit line low, comes at the end.
    void aHeldKeyReleasesOnceAtTheEnd() {
        TracedProgram program(server_.display());
        const Window window = started(program);
        QVERIFY(window != 0);
        CpuLoad load;
        for (int hold = 0; hold < 5; ++hold) {
            const qsizetype before = radioLog(program.trace()).size();
            input_->keyDown(XK_space);
            QTest::qWait(1500);
            input_->keyUp(XK_space);
            const QStringList released{QStringLiteral("rx 27200"), QStringLiteral("port 0x00")};
            QTRY_VERIFY_WITH_TIMEOUT(endsWith(radioLog(program.trace()).mid(before), released) ||
                                         radioLog(program.trace()).mid(before).size() > 200,
                                     15000);
            QTest::qWait(500); // nothing more may come
            const QStringList held = radioLog(program.trace()).mid(before);
            QVERIFY2(held.size() >= 4, qPrintable(held.join(u',')));
            const QStringList keyed{QStringLiteral("tx 27200"), QStringLiteral("port 0x10")};
            for (qsizetype at = 0; at + 2 < held.size(); at += 2) {
                QVERIFY2(held.mid(at, 2) == keyed,
                         qPrintable(QStringLiteral("hold %1: %2").arg(hold).arg(held.join(u','))));
            }
            QCOMPARE(held.mid(held.size() - 2), released);
        }
    }

    // The display opens a dialog that takes the keyboard: the key's release
    // would go there, so the dialog's taking it is the release.
    void aDialogTakingTheKeyboardReleases() {
        TracedProgram program(server_.display());
        const Window window = started(program);
        QVERIFY(window != 0);
        input_->keyDown(XK_space);
        QTRY_VERIFY_WITH_TIMEOUT(radioLog(program.trace()).endsWith(QStringLiteral("port 0x10")),
                                 10000);
        input_->click(input_->onScreen(window, displayPlace));
        QTRY_VERIFY_WITH_TIMEOUT(radioLog(program.trace()).endsWith(QStringLiteral("port 0x00")),
                                 10000);
        const QStringList log = radioLog(program.trace());
        QCOMPARE(log.mid(log.size() - 2), QStringList({"rx 27200", "port 0x00"}));
        input_->keyUp(XK_space);
    }

    // Pressed with the mouse, dragged off the window and let go there: one
    // release, from where the pointer is.
    void aMouseReleaseOffTheWindowReleasesOnce() {
        TracedProgram program(server_.display());
        const Window window = started(program);
        QVERIFY(window != 0);
        const qsizetype before = radioLog(program.trace()).size();
        input_->moveTo(input_->onScreen(window, pushToTalkPlace));
        input_->buttonDown();
        QTRY_VERIFY_WITH_TIMEOUT(radioLog(program.trace()).endsWith(QStringLiteral("port 0x10")),
                                 10000);
        input_->moveTo({1000, 740});
        QTest::qWait(300);
        input_->buttonUp();
        QTRY_VERIFY_WITH_TIMEOUT(radioLog(program.trace()).endsWith(QStringLiteral("port 0x00")),
                                 10000);
        QTest::qWait(500);
        QCOMPARE(radioLog(program.trace()).mid(before),
                 QStringList({"tx 27200", "port 0x10", "rx 27200", "port 0x00"}));
    }

    void aSignalEndsTheRunUnderAnErrorBox_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // OFF cannot save (the settings folder's place is taken by a file), so
    // the error box is up and waits for OK; the transmitter is keyed by the
    // remote control. A signal must still release it and end the run.
    void aSignalEndsTheRunUnderAnErrorBox() {
        QFETCH(int, signal);
        const uint16_t port = programRun::freePort();
        TracedProgram program(server_.display(), {QStringLiteral("--rigctl-port=%1").arg(port)});
        QFile blocker(program.dir.filePath(QStringLiteral("zelvar")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Window window = started(program);
        QVERIFY(window != 0);

        input_->click(input_->onScreen(window, offButtonPlace));
        QTRY_VERIFY_WITH_TIMEOUT(errorBoxShown(), 10000);
        QTcpSocket remote;
        remote.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(remote.waitForConnected(10000));
        remote.write("T 1\n");
        QVERIFY(remote.waitForReadyRead(10000));
        QCOMPARE(remote.readAll(), QByteArray("RPRT 0\n"));
        // The trace is written on its own thread, a moment after the access.
        QTRY_COMPARE_WITH_TIMEOUT(radioLog(program.trace()).last(), QStringLiteral("port 0x10"),
                                  10000);

        ::kill(static_cast<pid_t>(program.process.processId()), signal);
        QVERIFY(program.process.waitForFinished(10000));
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(radioLog(program.trace()).last(), QStringLiteral("port 0x00"));
    }

private:
    // Waits for the run's first load, then gives its main window the keyboard.
    Window started(TracedProgram& program) {
        if (!program.process.waitForStarted(10000)) {
            return 0;
        }
        if (!QTest::qWaitFor([&] { return traceWrites(program.trace()).size() >= 110; }, 30000)) {
            return 0;
        }
        Window window = 0;
        if (QTest::qWaitFor([&] { return (window = input_->findWindow(mainWindowSize)) != 0; },
                            10000)) {
            input_->focus(window);
            QTest::qWait(300);
        }
        return window;
    }

    // The error box: a mapped top-level window that is neither the main
    // window nor one of the dialogs.
    bool errorBoxShown() const {
        return input_->findWindow(mainWindowSize) != 0 && input_->windows().size() > 1;
    }

    PrivateXServer server_;
    std::unique_ptr<XInput> input_;
};

QTEST_GUILESS_MAIN(RealInputTest)
#include "realInputTest.moc"
