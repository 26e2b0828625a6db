// SPDX-License-Identifier: GPL-3.0-or-later
// The names that choose a GPIO chip's lines: which names are the GPIO
// link's, what a good one gives, and that a bad one is refused saying what
// is wrong, with the form and an example. (The chip itself is tested on an
// emulated one, by gpioProgramTest.)
#include "ports/gpioLines.h"
#include "ports/portOpenError.h"

#include <QTest>

using Offsets = QList<unsigned>;

class GpioPortTest : public QObject {
    Q_OBJECT

private slots:
    // Only a name starting with the exact lower-case "gpio" is the GPIO link's, and "gpio" alone
    // counts as well: the badName row "bare" shows such a name being refused with the form, not
    // passed on to another kind of port.
    void whichNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gpio");
        QTest::newRow("the form") << "gpio:gpiochip0:17,27,22,23,24" << true;
        QTest::newRow("bare, to be told the form") << "gpio" << true;
        QTest::newRow("a chip's name alone") << "gpiochip0" << false;
        QTest::newRow("a parallel port") << "parport0" << false;
        // The prefix is compared as written, so "GPIO:" in capitals is not taken even though the
        // rest of the name is good.
        QTest::newRow("upper case") << "GPIO:gpiochip0:17,27,22,23,24" << false;
    }
    void whichNames() {
        QFETCH(QString, name);
        QFETCH(bool, gpio);
        QCOMPARE(isGpioPortName(name), gpio);
    }

    void goodName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chip");
        // The five offsets are compared in this order against the fields frame, clock, data,
        // transmitKey and busy of the parsed GpioLines.
        QTest::addColumn<Offsets>("offsets"); // frame, clock, data, key, busy
        QTest::newRow("by name") << "gpio:gpiochip0:17,27,22,23,24"
                                 << "gpiochip0" << Offsets{17, 27, 22, 23, 24};
        QTest::newRow("by device file") << "gpio:/dev/gpiochip1:0,1,2,3,4"
                                        << "/dev/gpiochip1" << Offsets{0, 1, 2, 3, 4};
        QTest::newRow("by number") << "gpio:2:4,3,2,1,0"
                                   << "2" << Offsets{4, 3, 2, 1, 0};
        // The offsets follow the last colon, so a chip label that has a colon of its own stays
        // whole: "i2c:0-0020" is the chip and "8,9,10,11,15" are the lines.
        QTest::newRow("by a label with a colon") << "gpio:i2c:0-0020:8,9,10,11,15"
                                                 << "i2c:0-0020" << Offsets{8, 9, 10, 11, 15};
        // Leading zeros are read as decimal: 017 gives 17, not the octal 15.
        QTest::newRow("leading zeros") << "gpio:pinctrl-bcm2835:017,027,022,023,024"
                                       << "pinctrl-bcm2835" << Offsets{17, 27, 22, 23, 24};
        // Nine digits is the longest offset taken: 999999999 passes here, while the badName row
        // "ten digits" refuses 1000000000.
        QTest::newRow("nine digits") << "gpio:gpiochip0:999999999,1,2,3,4"
                                     << "gpiochip0" << Offsets{999999999, 1, 2, 3, 4};
    }
    void goodName() {
        QFETCH(QString, name);
        QFETCH(QString, chip);
        QFETCH(Offsets, offsets);
        const GpioLines lines = parseGpioPortName(name);
        QCOMPARE(lines.chip, chip);
        // The extra parentheses keep the commas of the brace list from splitting QCOMPARE's macro
        // arguments.
        QCOMPARE((Offsets{lines.frame, lines.clock, lines.data, lines.transmitKey, lines.busy}),
                 offsets);
    }

    // Each row's "says" is a piece of the refusal, matched with contains, so a row may give only
    // the start of a sentence, as "one line" does.
    void badName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("bare") << "gpio"
                              << "--port=gpio names no GPIO chip and lines";
        QTest::newRow("empty") << "gpio:"
                               << "--port=gpio: names no GPIO chip and lines";
        QTest::newRow("a chip without lines")
            << "gpio:gpiochip0"
            << "--port=gpio:gpiochip0 names no GPIO chip and lines";
        QTest::newRow("no chip") << "gpio::17,27,22,23,24"
                                 << "--port=gpio::17,27,22,23,24 names no GPIO chip";
        // The count is given in digits, "no" stands for zero, and one offset is said in the
        // singular, as the rows "no lines" and "one line" show.
        QTest::newRow("too few lines") << "gpio:gpiochip0:17,27"
                                       << "gives 2 line offsets where five are needed";
        QTest::newRow("too many lines") << "gpio:gpiochip0:17,27,22,23,24,25"
                                        << "gives 6 line offsets where five are needed";
        QTest::newRow("no lines") << "gpio:gpiochip0:"
                                  << "gives no line offsets where five are needed";
        QTest::newRow("one line") << "gpio:gpiochip0:17"
                                  << "gives 1 line offset where";
        // A bad offset is quoted as written and named by its place: the second one here is the
        // clock line.
        QTest::newRow("a name for a line")
            << "gpio:gpiochip0:17,GPIO27,22,23,24"
            << "gives \"GPIO27\" for the clock line, which is no line offset (a whole number "
               "such as 17)";
        QTest::newRow("an empty line") << "gpio:gpiochip0:17,27,,23,24"
                                       << "gives \"\" for the data line";
        QTest::newRow("a negative line") << "gpio:gpiochip0:17,27,22,-1,24"
                                         << "gives \"-1\" for the transmit key line";
        // A blank before a number is refused, not trimmed: " 24" is quoted with its blank.
        QTest::newRow("a blank") << "gpio:gpiochip0:17,27,22,23, 24"
                                 << "gives \" 24\" for the busy line";
        QTest::newRow("ten digits") << "gpio:gpiochip0:17,27,22,23,1000000000"
                                    << "gives \"1000000000\" for the busy line";
        QTest::newRow("a line twice")
            << "gpio:gpiochip0:17,27,17,23,24"
            << "gives line 17 twice, as the frame and the data line: each line of the radio "
               "needs a line of its own";
        QTest::newRow("a line twice, written otherwise")
            << "gpio:gpiochip0:17,27,22,23,023"
            << "gives line 23 twice, as the transmit key "
               "and the busy line";
    }
    // Every bad name must throw PortOpenError whose text holds the row's words, the form and a
    // working example; a name that parses fails the row.
    void badName() {
        QFETCH(QString, name);
        QFETCH(QString, says);
        try {
            parseGpioPortName(name);
            // Reached only when parseGpioPortName returned, that is, when it took a name that
            // should have been refused.
            QFAIL("the name was taken");
        } catch (const PortOpenError& error) {
            const QString text = QString::fromStdString(error.what());
            // The whole text is the failure message, so a mismatch shows what was really said.
            QVERIFY2(text.contains(says), qPrintable(text));
            // Every refusal shows the form and an example that works.
            QVERIFY2(text.contains(QStringLiteral("The form is gpio:CHIP:FRAME,CLOCK,DATA,KEY,"
                                                  "BUSY")),
                     qPrintable(text));
            QVERIFY(
                text.contains(QStringLiteral("for example --port=gpio:gpiochip0:17,27,22,23,24")));
        }
    }
};

// The .moc include below is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(GpioPortTest)
#include "gpioPortTest.moc"
