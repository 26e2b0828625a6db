// SPDX-License-Identifier: GPL-3.0-or-later
// The channel field as the operator uses it: keys, beeps, and the check when
// an edited frequency is left with a blank digit.
#include "widgets/maskedField.h"
#include "support/errorBoxes.h"
#include "support/windowEvents.h"

#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

using Kind = MaskedText::Kind;

Q_DECLARE_METATYPE(MaskedText::Kind)

namespace {

const QString invalidInput =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// A window with the field under test, a second field and a button.
struct Host {
    QWidget window;
    MaskedField* field;
    MaskedField* other;
    QPushButton* button;

    explicit Host(Kind kind) {
        field = new MaskedField(kind, &window);
        field->setGeometry(10, 10, 65, 21);
        other = new MaskedField(Kind::Frequency, &window);
        other->setGeometry(10, 40, 65, 21);
        button = new QPushButton(QStringLiteral("OK"), &window);
        button->setGeometry(10, 70, 75, 25);
        window.resize(200, 110);
    }

    bool open() {
        window.show();
        field->setFocus(Qt::OtherFocusReason);
        return activate();
    }

    // Brings the window back after an error box.
    bool activate() {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window) &&
               QTest::qWaitFor([this] { return field->hasFocus(); });
    }
};

} // namespace

class MaskedFieldTest : public QObject {
    Q_OBJECT

private slots:
    void keysGoThroughTheMask_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key"); // pressed after the typed text, 0: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("edited");

        QTest::newRow("name letters and digits")
            << Kind::Name << "" << 0 << "ab1" << 0 << "ab1____" << 0 << true;
        QTest::newRow("name refuses a space")
            << Kind::Name << "" << 0 << "a b" << 0 << "ab_____" << 1 << true;
        QTest::newRow("name overwrites")
            << Kind::Name << "ch 1 cr" << 3 << "9" << 0 << "ch_9_cr" << 0 << true;
        QTest::newRow("frequency typed whole from the start")
            << Kind::Frequency << "" << 0 << "27205" << 0 << "27205" << 0 << true;
        QTest::newRow("frequency refuses a letter")
            << Kind::Frequency << "27200" << 1 << "x" << 0 << "27200" << 1 << false;
        QTest::newRow("frequency full at the end")
            << Kind::Frequency << "27200" << 5 << "1" << 0 << "27200" << 1 << false;
        QTest::newRow("backspace leaves a blank") << Kind::Frequency << "27200" << 3 << ""
                                                  << int(Qt::Key_Backspace) << "27_00" << 0 << true;
        QTest::newRow("delete leaves a blank")
            << Kind::Frequency << "27200" << 1 << "" << int(Qt::Key_Delete) << "2_200" << 0 << true;
        QTest::newRow("arrow keys move without changing")
            << Kind::Frequency << "27200" << 1 << "" << int(Qt::Key_Right) << "27200" << 0 << false;
    }

    void keysGoThroughTheMask() {
        QFETCH(Kind, kind);
        QFETCH(QString, stored);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        QFETCH(bool, edited);
        MaskedField field(kind);
        field.setFieldText(stored);
        field.setCursorPosition(caret);
        QSignalSpy beeped(&field, &MaskedField::beeped);
        QTest::keyClicks(&field, typed);
        if (key != 0) {
            QTest::keyClick(&field, Qt::Key(key));
        }
        QCOMPARE(field.text(), shown);
        QCOMPARE(beeped.count(), beeps);
        QCOMPARE(field.edited(), edited);
    }

    void typingReplacesTheSelectionAndPasteStopsAtAMisfit() {
        MaskedField field(Kind::Frequency);
        field.setFieldText(QStringLiteral("27200"));
        field.selectAll();
        QTest::keyClicks(&field, QStringLiteral("26"));
        QCOMPARE(field.text(), QStringLiteral("26___"));

        QSignalSpy beeped(&field, &MaskedField::beeped);
        QApplication::clipboard()->setText(QStringLiteral("95x1"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("2695_"));
        QCOMPARE(beeped.count(), 1);
        QCOMPARE(field.fieldText(), QStringLiteral("2695 "));
    }

    void leavingAnIncompleteEditIsRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("tab") << "tab";
        QTest::newRow("shift-tab") << "backtab";
        QTest::newRow("enter") << "enter";
        QTest::newRow("click on another field") << "field";
        QTest::newRow("click on a button") << "button";
    }

    void leavingAnIncompleteEditIsRefused() {
        QFETCH(QString, how);
        Host host(Kind::Frequency);
        host.field->setFieldText(QStringLiteral("27200"));
        QVERIFY(host.open());
        host.field->setCursorPosition(2);
        QTest::keyClick(host.field, Qt::Key_Delete);
        QTest::keyClick(host.field, Qt::Key_Delete);
        QCOMPARE(host.field->text(), QStringLiteral("27__0"));
        host.field->setCursorPosition(5);
        QSignalSpy beeped(host.field, &MaskedField::beeped);
        QSignalSpy clicked(host.button, &QPushButton::clicked);
        ErrorBoxes boxes;

        if (how == QLatin1String("tab")) {
            QTest::keyClick(host.field, Qt::Key_Tab);
        } else if (how == QLatin1String("backtab")) {
            QTest::keyClick(host.field, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(host.field, Qt::Key_Return);
        } else if (how == QLatin1String("field")) {
            clickInWindow(host.other);
        } else {
            clickInWindow(host.button);
        }

        QCOMPARE(boxes.texts(), QStringList{invalidInput});
        QCOMPARE(beeped.count(), 1);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(host.window.focusWidget(), host.field);
        QCOMPARE(host.field->cursorPosition(), 2);
        QCOMPARE(host.field->text(), QStringLiteral("27__0"));

        // Esc gives back what was there before the edit; then the field lets go.
        QVERIFY(host.activate());
        QTest::keyClick(host.field, Qt::Key_Escape);
        QCOMPARE(host.field->text(), QStringLiteral("27200"));
        QVERIFY(!host.field->edited());
        clickInWindow(host.button);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(boxes.texts().size(), 1);
    }

    void fieldsThatMayBeLeft_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // at the caret on position 1

        QTest::newRow("incomplete, set by the program") << Kind::Frequency << "2720"
                                                        << "";
        QTest::newRow("edited and complete") << Kind::Frequency << "27200"
                                             << "6";
        QTest::newRow("a name with blanks") << Kind::Name << "abc"
                                            << "x";
    }

    void fieldsThatMayBeLeft() {
        QFETCH(Kind, kind);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        Host host(kind);
        host.field->setFieldText(stored);
        QVERIFY(host.open());
        host.field->setCursorPosition(1);
        QTest::keyClicks(host.field, typed);
        ErrorBoxes boxes;
        QTest::keyClick(host.field, Qt::Key_Return);
        QTest::keyClick(host.field, Qt::Key_Tab);
        QTRY_VERIFY(host.other->hasFocus());
        QVERIFY(boxes.texts().isEmpty());
    }

    void aProgramSetEndsTheEdit() {
        Host host(Kind::Frequency);
        QVERIFY(host.open());
        host.field->setCursorPosition(1);
        QTest::keyClicks(host.field, QStringLiteral("7"));
        QVERIFY(host.field->edited());
        host.field->setFieldText(QStringLiteral("16500"));
        QVERIFY(!host.field->edited());
        ErrorBoxes boxes;
        QTest::keyClick(host.field, Qt::Key_Tab);
        QTRY_VERIFY(host.other->hasFocus());
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(host.field->text(), QStringLiteral("2____"));
    }

    void escapeWithoutAnEditChangesNothing() {
        MaskedField field(Kind::Name);
        field.setFieldText(QStringLiteral("abc"));
        QTest::keyClick(&field, Qt::Key_Escape);
        QCOMPARE(field.fieldText(), QStringLiteral("abc    "));
    }
};

QTEST_MAIN(MaskedFieldTest)
#include "maskedFieldTest.moc"
