// SPDX-License-Identifier: GPL-3.0-or-later
// The slider's rules without a widget: what the program's changes fire, the
// nested change a narrowing handler makes, and the operator's moves.
#include "station/sliderModel.h"

#include <QtTest>

class SliderModelTest : public QObject {
    Q_OBJECT
private slots:
    void programChanges_data();
    void programChanges();
    void nestedRangeChange();
    void operatorMovesFireWithoutComparing_data();
    void operatorMovesFireWithoutComparing();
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

} // namespace

void SliderModelTest::programChanges_data() {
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

void SliderModelTest::programChanges() {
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
void SliderModelTest::nestedRangeChange() {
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

void SliderModelTest::operatorMovesFireWithoutComparing_data() {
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

void SliderModelTest::operatorMovesFireWithoutComparing() {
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

QTEST_GUILESS_MAIN(SliderModelTest)
#include "sliderModelTest.moc"
