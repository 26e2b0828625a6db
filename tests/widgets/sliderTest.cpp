// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/slider.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// The operator's gestures on the real slider widget.
class SliderTest : public QObject {
    Q_OBJECT
private slots:
    void keyStepFiresPerStepAndAtRelease();
    void heldKeyAutoRepeat();
    void dragFiresPerStepAndTwiceAtEnd();
    void pageClick_data();
    void pageClick();
    void onlyTheLeftButtonMoves();
    void focusByClickButNoTabStop();
    void otherKeysAreLeftAlone();
};

namespace {

struct Recorder {
    QList<int> events;
    void attach(Slider& bar) {
        bar.setOnChange([this, &bar] { events << bar.position(); });
    }
};

// The main window's slider in VFO mode with the default band.
void setUpVfo(Slider& bar) {
    bar.resize(393, 17);
    bar.setMinimum(0);
    bar.setMaximum(5600);
    bar.setPosition(0);
    bar.setLineStep(1);
    bar.setPageStep(2);
    bar.setTickInterval(20);
    bar.setMaximum(5490);
    bar.setMinimum(5400);
    bar.setPosition(5440);
}

} // namespace

void SliderTest::keyStepFiresPerStepAndAtRelease() {
    Slider bar;
    setUpVfo(bar);
    Recorder recorder;
    recorder.attach(bar);

    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_Right);
    QTest::keyClick(&bar, Qt::Key_End);
    QTest::keyClick(&bar, Qt::Key_Right);
    QCOMPARE(recorder.events, QList<int>({5441, 5441, 5442, 5442, 5490, 5490, 5490, 5490}));
}

// A held key arrives as presses with auto-repeat release and press pairs
// between them: one step per press, one end at the real release.
void SliderTest::heldKeyAutoRepeat() {
    Slider bar;
    setUpVfo(bar);
    Recorder recorder;
    recorder.attach(bar);

    QTest::keyPress(&bar, Qt::Key_Left);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&bar, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&bar, &press);
    }
    QTest::keyRelease(&bar, Qt::Key_Left);
    QCOMPARE(recorder.events, QList<int>({5439, 5438, 5437, 5436, 5436}));
}

void SliderTest::dragFiresPerStepAndTwiceAtEnd() {
    Slider bar;
    setUpVfo(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    Recorder recorder;
    recorder.attach(bar);

    const QPoint grab = bar.thumbRect().center();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, grab);
    QVERIFY(recorder.events.isEmpty());
    // 382 px of travel for 90 steps: about 4.2 px per step.
    QTest::mouseMove(&bar, grab + QPoint(5, 0));
    QTest::mouseMove(&bar, grab + QPoint(6, 0)); // no new step: no event
    QTest::mouseMove(&bar, grab + QPoint(9, 0));
    QTest::mouseMove(&bar, grab + QPoint(2000, 0)); // far past the end
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, grab + QPoint(2000, 0));
    QCOMPARE(recorder.events, QList<int>({5441, 5442, 5490, 5490, 5490}));
    QCOMPARE(bar.position(), 5490);
}

void SliderTest::pageClick_data() {
    QTest::addColumn<int>("offset"); // from the thumb's centre
    QTest::addColumn<QList<int>>("events");
    QTest::newRow("right of the thumb") << 60 << QList<int>{5442, 5442};
    QTest::newRow("left of the thumb") << -60 << QList<int>{5438, 5438};
}

void SliderTest::pageClick() {
    QFETCH(int, offset);
    Slider bar;
    setUpVfo(bar);
    Recorder recorder;
    recorder.attach(bar);

    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.thumbRect().center() + QPoint(offset, 0));
    QTEST(recorder.events, "events");
}

void SliderTest::onlyTheLeftButtonMoves() {
    Slider bar;
    setUpVfo(bar);
    Recorder recorder;
    recorder.attach(bar);

    const QPoint beside = bar.thumbRect().center() + QPoint(60, 0);
    QTest::mouseClick(&bar, Qt::RightButton, Qt::NoModifier, beside);
    QTest::mouseClick(&bar, Qt::MiddleButton, Qt::NoModifier, beside);
    QTest::mousePress(&bar, Qt::RightButton, Qt::NoModifier, bar.thumbRect().center());
    QTest::mouseMove(&bar, bar.thumbRect().center() + QPoint(40, 0));
    QTest::mouseRelease(&bar, Qt::RightButton, Qt::NoModifier,
                        bar.thumbRect().center() + QPoint(40, 0));
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(bar.position(), 5440);
}

void SliderTest::focusByClickButNoTabStop() {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* bar = new Slider(&window);
    auto* last = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(bar);
    layout->addWidget(last);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(last->hasFocus());

    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->thumbRect().center());
    QVERIFY(bar->hasFocus());
}

void SliderTest::otherKeysAreLeftAlone() {
    Slider bar;
    setUpVfo(bar);
    Recorder recorder;
    recorder.attach(bar);

    QTest::keyClick(&bar, Qt::Key_A);
    QTest::keyClick(&bar, Qt::Key_Space);
    QTest::keyClick(&bar, Qt::Key_Shift);
    QVERIFY(recorder.events.isEmpty());
}

QTEST_MAIN(SliderTest)
#include "sliderTest.moc"
