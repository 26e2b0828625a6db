// SPDX-License-Identifier: GPL-3.0-or-later
// The channel field's rules without a display: what each position takes,
// overwriting and deleting, and how a text from the station state is fitted.
#include "widgets/maskedText.h"

#include <QTest>

using Kind = MaskedText::Kind;

Q_DECLARE_METATYPE(MaskedText::Kind)

namespace {

MaskedText filled(Kind kind, const QString& text) {
    MaskedText field(kind);
    field.setText(text);
    return field;
}

} // namespace

class MaskedTextTest : public QObject {
    Q_OBJECT

private slots:
    void programSetsFitTheText_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("firstMissing");

        QTest::newRow("short name padded") << Kind::Name << "abc"
                                           << "abc____"
                                           << "abc    " << -1;
        QTest::newRow("empty name") << Kind::Name << ""
                                    << "_______"
                                    << "       " << -1;
        QTest::newRow("spaces are blanks") << Kind::Name << "ch 1 cr"
                                           << "ch_1_cr"
                                           << "ch 1 cr" << -1;
        QTest::newRow("underscore is a blank") << Kind::Name << "a_b"
                                               << "a_b____"
                                               << "a b    " << -1;
        QTest::newRow("long name cut") << Kind::Name << "longername"
                                       << "longern"
                                       << "longern" << -1;
        QTest::newRow("other characters kept") << Kind::Name << "a-b.c"
                                               << "a-b.c__"
                                               << "a-b.c  " << -1;

        QTest::newRow("five digits with 2") << Kind::Frequency << "27200"
                                            << "27200"
                                            << "27200" << -1;
        QTest::newRow("four digits") << Kind::Frequency << "2720"
                                     << "2720_"
                                     << "2720 " << 4;
        QTest::newRow("before the first 2 dropped") << Kind::Frequency << "17200"
                                                    << "200__"
                                                    << "200  " << 3;
        QTest::newRow("no 2 at all") << Kind::Frequency << "16500"
                                     << "2____"
                                     << "2    " << 1;
        QTest::newRow("four digits, no 2") << Kind::Frequency << "9999"
                                           << "2____"
                                           << "2    " << 1;
        QTest::newRow("empty") << Kind::Frequency << ""
                               << "2____"
                               << "2    " << 1;
        QTest::newRow("six digits cut") << Kind::Frequency << "272005"
                                        << "27200"
                                        << "27200" << -1;
        QTest::newRow("sign dropped with the rest") << Kind::Frequency << "-27200"
                                                    << "27200"
                                                    << "27200" << -1;
    }

    void programSetsFitTheText() {
        QFETCH(Kind, kind);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        QFETCH(int, firstMissing);
        const MaskedText field = filled(kind, stored);
        QCOMPARE(field.displayText(), shown);
        QCOMPARE(field.text(), read);
        QCOMPARE(field.firstMissing(), firstMissing);
    }

    void aNewFieldIsBlank() {
        QCOMPARE(MaskedText(Kind::Name).displayText(), QStringLiteral("_______"));
        QCOMPARE(MaskedText(Kind::Frequency).displayText(), QStringLiteral("2____"));
        QCOMPARE(MaskedText(Kind::Frequency).text(), QStringLiteral("2    "));
    }

    void typedKeys_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");  // the reading; unchanged when refused
        QTest::addColumn<int>("caretAfter"); // -1: refused

        QTest::newRow("name: letter") << Kind::Name << "" << 0 << "a"
                                      << "a      " << 1;
        QTest::newRow("name: capital") << Kind::Name << "" << 3 << "Q"
                                       << "   Q   " << 4;
        QTest::newRow("name: digit") << Kind::Name << "" << 6 << "7"
                                     << "      7" << 7;
        QTest::newRow("name: accented letter") << Kind::Name << "" << 0 << "é"
                                               << "é      " << 1;
        QTest::newRow("name: overwrites") << Kind::Name << "abcdefg" << 2 << "X"
                                          << "abXdefg" << 3;
        QTest::newRow("name: space refused") << Kind::Name << "abc" << 1 << " "
                                             << "abc    " << -1;
        QTest::newRow("name: underscore refused") << Kind::Name << "" << 0 << "_"
                                                  << "       " << -1;
        QTest::newRow("name: punctuation refused") << Kind::Name << "" << 0 << "-"
                                                   << "       " << -1;
        QTest::newRow("name: full at the end") << Kind::Name << "abc" << 7 << "d"
                                               << "abc    " << -1;

        QTest::newRow("freq: digit skips the fixed 2") << Kind::Frequency << "" << 0 << "7"
                                                       << "27   " << 2;
        QTest::newRow("freq: 2 steps over the fixed 2") << Kind::Frequency << "" << 0 << "2"
                                                        << "2    " << 1;
        QTest::newRow("freq: 2 as a digit") << Kind::Frequency << "" << 1 << "2"
                                            << "22   " << 2;
        QTest::newRow("freq: overwrites") << Kind::Frequency << "27200" << 2 << "3"
                                          << "27300" << 3;
        QTest::newRow("freq: last digit") << Kind::Frequency << "2720" << 4 << "5"
                                          << "27205" << 5;
        QTest::newRow("freq: letter refused") << Kind::Frequency << "27200" << 1 << "a"
                                              << "27200" << -1;
        QTest::newRow("freq: space refused") << Kind::Frequency << "27200" << 1 << " "
                                             << "27200" << -1;
        QTest::newRow("freq: other script digit refused")
            << Kind::Frequency << "" << 1 << QString(QChar(0x0663)) << "2    " << -1;
        QTest::newRow("freq: full at the end") << Kind::Frequency << "27200" << 5 << "1"
                                               << "27200" << -1;
    }

    void typedKeys() {
        QFETCH(Kind, kind);
        QFETCH(QString, before);
        QFETCH(int, caret);
        QFETCH(QString, key);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        MaskedText field = filled(kind, before);
        const std::optional<int> result = field.type(caret, key.front());
        QCOMPARE(result.value_or(-1), caretAfter);
        QCOMPARE(field.text(), after);
    }

    void deleting_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("action"); // "del", "bs" or "erase" (positions caret .. caret+2)
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretAfter"); // -1: nothing to delete

        QTest::newRow("delete leaves a blank") << Kind::Frequency << "27200"
                                               << "del" << 2 << "27 00" << 3;
        QTest::newRow("delete on the fixed 2 takes the next digit") << Kind::Frequency << "27200"
                                                                    << "del" << 0 << "2 200" << 2;
        QTest::newRow("delete at the end") << Kind::Frequency << "27200"
                                           << "del" << 5 << "27200" << -1;
        QTest::newRow("backspace blanks the one before") << Kind::Frequency << "27200"
                                                         << "bs" << 3 << "27 00" << 2;
        QTest::newRow("backspace stops at the fixed 2") << Kind::Frequency << "27200"
                                                        << "bs" << 1 << "27200" << -1;
        QTest::newRow("name backspace at the start") << Kind::Name << "abc"
                                                     << "bs" << 0 << "abc    " << -1;
        QTest::newRow("name delete") << Kind::Name << "abcdefg"
                                     << "del" << 6 << "abcdef " << 7;
        QTest::newRow("erase keeps the fixed 2") << Kind::Frequency << "27200"
                                                 << "erase" << 0 << "2 200" << 0;
        QTest::newRow("erase in a name") << Kind::Name << "abcdefg"
                                         << "erase" << 3 << "abc  fg" << 3;
    }

    void deleting() {
        QFETCH(Kind, kind);
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(int, caret);
        QFETCH(QString, after);
        QFETCH(int, caretAfter);
        MaskedText field = filled(kind, before);
        std::optional<int> result;
        if (action == QLatin1String("del")) {
            result = field.deleteAt(caret);
        } else if (action == QLatin1String("bs")) {
            result = field.backspace(caret);
        } else {
            field.erase(caret, caret + 2);
            result = caret;
        }
        QCOMPARE(result.value_or(-1), caretAfter);
        QCOMPARE(field.text(), after);
    }

    void aDeletedDigitIsMissingUntilRetyped() {
        MaskedText field = filled(Kind::Frequency, QStringLiteral("27200"));
        QVERIFY(field.complete());
        field.deleteAt(3);
        field.deleteAt(1);
        QCOMPARE(field.firstMissing(), 1);
        QCOMPARE(field.displayText(), QStringLiteral("2_2_0"));
        field.type(1, u'6');
        QCOMPARE(field.firstMissing(), 3);
        field.type(3, u'5');
        QVERIFY(field.complete());
        QCOMPARE(field.text(), QStringLiteral("26250"));
    }
};

QTEST_APPLESS_MAIN(MaskedTextTest)
#include "maskedTextTest.moc"
