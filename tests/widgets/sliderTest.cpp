// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/slider.h"
#include "station/sliderModel.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// The slider's rules (model) and the operator's gestures on the real widget.
class SliderTest : public QObject {
    Q_OBJECT
private slots:
    void programChanges_data();
    void programChanges();
    void nestedRangeChange();
    void operatorMovesFireWithoutComparing_data();
    void operatorMovesFireWithoutComparing();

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

// Runs "min N", "max N", "pos N" commands, separated by ';', on a model that
// records the position at every change event.
QList<int> runScript(SliderModel& model, const QString& script) {
    QList<int> events;
    model.setOnChange([&] { events << model.position(); });
    for (const QString& command : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
        const int value = words.at(1).toInt();
        if (words.at(0) == u"min") {
            model.setMinimum(value);
        } else if (words.at(0) == u"max") {
            model.setMaximum(value);
        } else {
            model.setPosition(value);
        }
    }
    model.setOnChange({});
    return events;
}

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

void SliderTest::programChanges_data() {
    QTest::addColumn<QString>("script"); // run on a fresh model: range 0 .. 10, position 0
    QTest::addColumn<QList<int>>("events");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");

    QTest::newRow("a new position fires once") << "pos 4" << QList<int>{4} << 0 << 10 << 4;
    QTest::newRow("the same position fires nothing")
        << "pos 4;pos 4" << QList<int>{4} << 0 << 10 << 4;
    QTest::newRow("a set above the maximum clamps") << "pos 99" << QList<int>{10} << 0 << 10 << 10;
    QTest::newRow("a clamped set to where it is fires nothing")
        << "pos 10;pos 11" << QList<int>{10} << 0 << 10 << 10;
    QTest::newRow("a set below the minimum clamps")
        << "min 3;pos -7" << QList<int>{3} << 3 << 10 << 3;
    QTest::newRow("a minimum above the maximum is ignored")
        << "min 11" << QList<int>{} << 0 << 10 << 0;
    QTest::newRow("a maximum below the minimum is ignored")
        << "min 5;max 4" << QList<int>{5} << 5 << 10 << 5;
    QTest::newRow("a minimum equal to the maximum is accepted")
        << "min 10" << QList<int>{10} << 10 << 10 << 10;
    QTest::newRow("a raised minimum drags the position up")
        << "pos 2;min 6" << QList<int>{2, 6} << 6 << 10 << 6;
    QTest::newRow("a lowered maximum drags the position down")
        << "pos 9;max 8" << QList<int>{9, 8} << 0 << 8 << 8;
    QTest::newRow("a range change that leaves the position fires nothing")
        << "pos 5;min 1;max 9" << QList<int>{5} << 1 << 9 << 5;
    // From the wide VFO range to the channel range: the minimum 1 is
    // accepted, the maximum 8 pulls the position down to channel 8.
    QTest::newRow("band to channels") << "max 5600;min 5400;pos 5440;min 1;max 8;pos 3"
                                      << QList<int>{5400, 5440, 8, 3} << 1 << 8 << 3;
    // And back: the minimum 5400 is refused (above the maximum 8), the
    // maximum is accepted without moving, and the position set lands inside
    // the wide range 1 .. 5490.
    QTest::newRow("channels to band") << "min 1;max 8;pos 3;min 5400;max 5490;pos 5440"
                                      << QList<int>{1, 3, 5440} << 1 << 5490 << 5440;
}

void SliderTest::programChanges() {
    QFETCH(QString, script);
    QFETCH(QList<int>, events);
    SliderModel model;
    model.setMinimum(0);
    model.setMaximum(10);

    QCOMPARE(runScript(model, script), events);
    QTEST(model.minimum(), "minimum");
    QTEST(model.maximum(), "maximum");
    QTEST(model.position(), "position");
}

// A handler that narrows the range, as the VFO's does, runs again nested
// when that moves the position, before the outer run carries on.
void SliderTest::nestedRangeChange() {
    SliderModel model;
    model.setMaximum(5600);
    QStringList trace;
    model.setOnChange([&] {
        trace << QStringLiteral("enter %1").arg(model.position());
        model.setMinimum(5400);
        model.setMaximum(5490);
        trace << QStringLiteral("leave %1").arg(model.position());
    });

    model.setPosition(6000);
    QCOMPARE(trace, QStringList({"enter 5600", "enter 5490", "leave 5490", "leave 5490"}));
    trace.clear();

    model.setPosition(5300);
    QCOMPARE(trace, QStringList({"enter 5400", "leave 5400"}));
}

void SliderTest::operatorMovesFireWithoutComparing_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("events"); // press, then release

    QTest::newRow("right") << 5 << int(Qt::Key_Right) << QList<int>{6, 6};
    QTest::newRow("down") << 5 << int(Qt::Key_Down) << QList<int>{6, 6};
    QTest::newRow("left") << 5 << int(Qt::Key_Left) << QList<int>{4, 4};
    QTest::newRow("up") << 5 << int(Qt::Key_Up) << QList<int>{4, 4};
    QTest::newRow("page down") << 5 << int(Qt::Key_PageDown) << QList<int>{7, 7};
    QTest::newRow("page up") << 5 << int(Qt::Key_PageUp) << QList<int>{3, 3};
    QTest::newRow("home") << 5 << int(Qt::Key_Home) << QList<int>{0, 0};
    QTest::newRow("end") << 5 << int(Qt::Key_End) << QList<int>{10, 10};
    QTest::newRow("right at the maximum") << 10 << int(Qt::Key_Right) << QList<int>{10, 10};
    QTest::newRow("page down near the maximum") << 9 << int(Qt::Key_PageDown) << QList<int>{10, 10};
    QTest::newRow("home at the minimum") << 0 << int(Qt::Key_Home) << QList<int>{0, 0};
}

void SliderTest::operatorMovesFireWithoutComparing() {
    QFETCH(int, start);
    QFETCH(int, key);
    SliderModel model;
    model.setPosition(start);
    QList<int> events;
    model.setOnChange([&] { events << model.position(); });

    QVERIFY(model.keyPressed(key));
    QVERIFY(model.keyReleased(key));
    QTEST(events, "events");
}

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
