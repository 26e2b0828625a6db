// SPDX-License-Identifier: GPL-3.0-or-later
// Work a window leaves until its first frame: it runs after the window has
// painted, once, from the event loop; for a window that is never drawn, it
// runs anyway, soon; for a window that goes first, never.
#include "widgets/firstFrame.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

class CountedWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void runsOnceAfterThePaint() {
        CountedWindow window;
        int runs = 0;
        int paintsBefore = -1;
        afterFirstFrame(window, [&] {
            ++runs;
            paintsBefore = window.paints;
        });
        window.show();
        QCOMPARE(runs, 0); // not from inside show()
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(paintsBefore >= 1);
        window.update();
        QTRY_VERIFY(window.paints > paintsBefore);
        QTest::qWait(700); // past the latest time as well
        QCOMPARE(runs, 1);
    }

    void aWindowNeverDrawnGetsItSoon() {
        CountedWindow window;
        bool ran = false;
        afterFirstFrame(window, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
        QCOMPARE(window.paints, 0);
    }

    void aWindowThatGoesFirstRunsNothing() {
        bool ran = false;
        {
            CountedWindow window;
            afterFirstFrame(window, [&] { ran = true; });
            window.show();
        }
        QTest::qWait(700);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "firstFrameTest.moc"
