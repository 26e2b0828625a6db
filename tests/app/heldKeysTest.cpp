// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under a window manager (openbox) on a private X server,
// driven with real key and mouse events (XTEST), what reached the radio read
// from its trace: a key holding PUSH TO TALK whose release would go to the
// slider releases as the focus goes there; a held function key acts once;
// a held arrow on the slider loads once per step and once at its end, even
// beside busy CPUs.
#include "support/cpuLoad.h"
#include "support/tracedProgram.h"
#include "support/xServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/xInput.h" // after the Qt headers

namespace {

const QSize mainWindowSize(393, 105);
const QPoint pushToTalkPlace(196, 88);
const QPoint besideTheThumb(300, 56); // on the slider, right of the thumb at 27200

} // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (server_.display().isEmpty()) {
            QSKIP("needs Xvfb (Debian: xvfb)");
        }
        manager_ = std::make_unique<PrivateWindowManager>(server_.display());
        if (!manager_->running()) {
            QSKIP("needs openbox (Debian: openbox)");
        }
        input_ = std::make_unique<XInput>(server_.display());
        QVERIFY(input_->isOpen());
    }

    void cleanupTestCase() {
        input_.reset();
        manager_.reset();
    }

    // The arrow moves the focus to the slider, which would get the talk
    // key's release: the focus going releases, and the slider's steps are
    // received on, with the receive offset.
    void anArrowWhileAKeyHoldsPushToTalkReleases() {
        TracedProgram program(server_.display());
        QVERIFY(started(program));
        input_->keyDown(XK_space);
        QTRY_COMPARE_WITH_TIMEOUT(program.last(), QStringLiteral("port 0x10"), 10000);
        input_->keyDown(XK_Right);
        QTest::qWait(1500); // the arrow's repeats step the slider
        input_->keyUp(XK_Right);
        input_->keyUp(XK_space);
        QTest::qWait(500);
        const QStringList after = program.news();
        const qsizetype released = after.indexOf(QStringLiteral("port 0x00"));
        QVERIFY2(released > 0 && after[released - 1] == u"rx 27200", qPrintable(after.join(u',')));
        const QStringList tuned = after.mid(released + 1);
        QVERIFY2(tuned.size() > 3, qPrintable(after.join(u',')));
        for (const QString& entry : tuned) {
            QVERIFY2(entry.startsWith(u"rx "), qPrintable(after.join(u',')));
        }
    }

    // The slider dragged or clicked with the mouse takes the focus too.
    void aClickOnTheSliderWhileAKeyHoldsReleases() {
        TracedProgram program(server_.display());
        const Window window = started(program);
        QVERIFY(window != 0);
        input_->keyDown(XK_a);
        QTRY_COMPARE_WITH_TIMEOUT(program.last(), QStringLiteral("port 0x10"), 10000);
        input_->click(input_->onScreen(window, besideTheThumb));
        QTest::qWait(500);
        input_->keyUp(XK_a);
        QTest::qWait(500);
        const QStringList after = program.news();
        const qsizetype released = after.indexOf(QStringLiteral("port 0x00"));
        QVERIFY2(released > 0, qPrintable(after.join(u',')));
        QCOMPARE(after.mid(released + 1), QStringList({"rx 27210", "rx 27210"}));
    }

    // A mouse button holding PUSH TO TALK keeps the pointer, and so its
    // release: the focus going is no release of it.
    void theFocusGoingLeavesAMouseButtonHolding() {
        TracedProgram program(server_.display());
        const Window window = started(program);
        QVERIFY(window != 0);
        input_->moveTo(input_->onScreen(window, pushToTalkPlace));
        input_->buttonDown();
        QTRY_COMPARE_WITH_TIMEOUT(program.last(), QStringLiteral("port 0x10"), 10000);
        input_->keyDown(XK_Right); // released before the server's first repeat
        QTest::qWait(400);
        QCOMPARE(program.last(), QStringLiteral("port 0x10"));
        input_->buttonUp();
        QTRY_COMPARE_WITH_TIMEOUT(program.last(), QStringLiteral("port 0x00"), 10000);
        QCOMPARE(program.news(), QStringList({"tx 27200", "port 0x10", "rx 27200", "port 0x00"}));
        input_->keyUp(XK_Right);
    }

    // F10 held for 1.5 s switches SCAN on once, and held again, off once;
    // beside busy CPUs too, where the server's repeats look most like presses.
    void aHeldFunctionKeyActsOnce() {
        TracedProgram program(server_.display());
        QVERIFY(started(program));
        CpuLoad load;
        for (const bool scanning : {true, false}) {
            input_->keyDown(XK_F10);
            QTest::qWait(1500);
            input_->keyUp(XK_F10);
            QTest::qWait(800);
            program.news();
            QTest::qWait(1500); // the scan steps every 200 ms while it is on
            const QStringList steps = program.news();
            QVERIFY2((steps.size() > 2) == scanning, qPrintable(steps.join(u',')));
        }
    }

    // Five holds of an arrow on the slider: one load per step, and one more
    // at the end of each hold, of the frequency it ended on.
    void aHeldArrowLoadsOncePerStepAndOnceAtTheEnd() {
        TracedProgram program(server_.display());
        QVERIFY(started(program));
        input_->keyDown(XK_Left); // to the slider
        input_->keyUp(XK_Left);
        QTest::qWait(300);
        program.news();
        CpuLoad load;
        for (int hold = 0; hold < 5; ++hold) {
            input_->keyDown(hold % 2 == 0 ? XK_Right : XK_Left);
            QTest::qWait(1500);
            input_->keyUp(hold % 2 == 0 ? XK_Right : XK_Left);
            QTest::qWait(1000);
            const QStringList loads = program.news();
            const QString why = QStringLiteral("hold %1: %2").arg(hold).arg(loads.join(u','));
            QVERIFY2(loads.size() >= 3, qPrintable(why));
            const int step = hold % 2 == 0 ? 5 : -5;
            for (qsizetype i = 1; i + 1 < loads.size(); ++i) {
                QVERIFY2(loads[i].mid(3).toInt() - loads[i - 1].mid(3).toInt() == step,
                         qPrintable(why));
            }
            QVERIFY2(loads.back() == loads[loads.size() - 2], qPrintable(why));
        }
    }

private:
    // Waits for the run's first load and its window, which the window
    // manager gives the keyboard as it maps it.
    Window started(TracedProgram& program) {
        if (!program.process.waitForStarted(10000) ||
            !QTest::qWaitFor([&] { return traceWrites(program.trace()).size() >= 110; }, 30000)) {
            return 0;
        }
        Window window = 0;
        if (!QTest::qWaitFor([&] { return (window = input_->findWindow(mainWindowSize)) != 0; },
                             10000)) {
            return 0;
        }
        QTest::qWait(500);
        program.news();
        return window;
    }

    PrivateXServer server_;
    std::unique_ptr<PrivateWindowManager> manager_;
    std::unique_ptr<XInput> input_;
};

QTEST_GUILESS_MAIN(HeldKeysTest)
#include "heldKeysTest.moc"
