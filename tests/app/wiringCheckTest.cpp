// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring check on a recorder: the synthesizer's lines raised one at a
// time, the transmit key only when asked for and confirmed, the busy line's
// changes said as they come, and every line low at the end.
#include "app/wiringCheck.h"
#include "support/recorderPort.h"

#include <QTest>
#include <sstream>

namespace {

using std::chrono::milliseconds;

WiringCheckSetup quick(bool withTransmitKey) {
    WiringCheckSetup setup;
    setup.withTransmitKey = withTransmitKey;
    setup.hold = milliseconds(30);
    setup.busyPoll = milliseconds(5);
    return setup;
}

std::vector<uint8_t> writes(const RecorderPort& port) {
    return port.writes();
}

std::size_t reads(const RecorderPort& port) {
    std::size_t n = 0;
    for (const RecorderPort::Access& access : port.accesses()) {
        n += access.write ? 0 : 1;
    }
    return n;
}

// A link whose connector is marked otherwise than a DB-25.
class HeaderPort : public RecorderPort {
public:
    Pinout pinout() const override {
        auto line = [](const char* signal, const char* pin) {
            return Pinout::Line{QString::fromLatin1(signal), QString::fromLatin1(pin)};
        };
        return Pinout{line("D0", "TXD"), line("D1", "RXD"), line("D2", "RTS"),
                      line("D4", "DTR"), line("D7", "RI"),  QString(),
                      QString(),         "TXD to RI",       "GND"};
    }
};

// A port that stops answering its status reads.
class DeadPort : public RecorderPort {
public:
    uint8_t readStatus() override { throw PortFailure(QStringLiteral("the port is gone")); }
};

} // namespace

class WiringCheckTest : public QObject {
    Q_OBJECT

private slots:
    void linesOneAtATime_data() {
        QTest::addColumn<bool>("withTransmitKey");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("lines"); // the writes before the busy line is watched
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("saysNot");

        QTest::newRow("the synthesizer's lines")
            << false << QString() << 0 << QList<int>{0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x00}
            << QStringList{"frame (data bit 0): pin 2 high for 0 s, pins 3 and 4 low",
                           "clock (data bit 1): pin 3 high", "data (data bit 2): pin 4 high",
                           "All data lines low again.", "Stopped: all data lines low."}
            << QStringList{"pin 6 high", "yes"};
        QTest::newRow("the transmit key too, confirmed")
            << true << "yes\n"
            << 0 << QList<int>{0x00, 0x01, 0x00, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00}
            << QStringList{"raises the transmit key (pin 6)", "Type yes and Enter",
                           "frame (data bit 0): pin 2 high for 0 s, pins 3, 4 and 6 low",
                           "transmit key (data bit 4): pin 6 high for 0 s, pins 2, 3 and 4 "
                           "low: the radio transmits"}
            << QStringList{"Not confirmed"};
        QTest::newRow("the transmit key, declined")
            << true << "no\n"
            << 1 << QList<int>{} << QStringList{"Not confirmed: no line was raised."}
            << QStringList{"pin 2 high"};
        QTest::newRow("the transmit key, no answer at all")
            << true << QString() << 1 << QList<int>{}
            << QStringList{"Not confirmed: no line was raised."} << QStringList{"pin 2 high"};
        QTest::newRow("the transmit key, a yes with more")
            << true << "yes please\n"
            << 1 << QList<int>{} << QStringList{"Not confirmed"} << QStringList{"pin 2 high"};
    }

    void linesOneAtATime() {
        QFETCH(bool, withTransmitKey);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, says);
        QFETCH(QStringList, saysNot);

        RecorderPort port;
        std::istringstream answers(answer.toStdString());
        std::ostringstream out;
        std::ostringstream errors;
        // Stopped once the busy line has been read a few times.
        const int result = runWiringCheck(port, quick(withTransmitKey), answers, out, errors,
                                          [&port] { return reads(port) >= 3; });
        QCOMPARE(result, status);
        const std::vector<uint8_t> written = writes(port);
        const std::vector<uint8_t> expected(lines.begin(), lines.end());
        if (status == 0) {
            QVERIFY(written.size() > expected.size());
            QCOMPARE(std::vector<uint8_t>(written.begin(), written.begin() + expected.size()),
                     expected);
            QCOMPARE(written.back(), uint8_t(0x00));
            QCOMPARE(reads(port), std::size_t(3));
        } else {
            QVERIFY(port.accesses().empty());
        }
        const QString text = QString::fromStdString(out.str());
        for (const QString& part : says) {
            QVERIFY2(text.contains(part), qPrintable(text));
        }
        for (const QString& part : saysNot) {
            QVERIFY2(!text.contains(part), qPrintable(text));
        }
        QVERIFY(errors.str().empty());
    }

    void theBusyLineIsSaidWhenItChanges() {
        RecorderPort port;
        // The radio pulls pin 11 low for busy; the port shows that as bit 7 set.
        port.scriptStatus({0x00, 0x00, 0x80, 0x80, 0x80, 0xFF, 0x7F, 0x7F});
        port.setRestingStatus(0x7F);
        std::istringstream answers;
        std::ostringstream out;
        std::ostringstream errors;
        QCOMPARE(runWiringCheck(port, quick(false), answers, out, errors,
                                [&port] { return reads(port) >= 10; }),
                 0);
        QStringList said;
        for (const QString& line : QString::fromStdString(out.str()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("busy"))) {
                said << line;
            }
        }
        const QString free =
            QStringLiteral("busy (status bit 7): pin 11 high: the radio says the channel is free");
        const QString busy =
            QStringLiteral("busy (status bit 7): pin 11 low: the radio says the channel is busy");
        QCOMPARE(said, (QStringList{free, busy, free}));
    }

    void aStopLowersTheLineAtOnce() {
        RecorderPort port;
        std::istringstream answers("yes\n");
        std::ostringstream out;
        std::ostringstream errors;
        WiringCheckSetup setup = quick(true);
        // A stop does not wait for the hold: were it to, the run's time limit would end it.
        setup.hold = std::chrono::hours(1);
        QCOMPARE(runWiringCheck(port, setup, answers, out, errors,
                                [&port] { return port.writes().size() >= 2; }),
                 0);
        QCOMPARE(port.writes(), (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00}));
        QVERIFY(QString::fromStdString(out.str()).endsWith(QStringLiteral("Stopped: all data "
                                                                          "lines low.\n")));
    }

    void aLinkNamesItsOwnPins() {
        HeaderPort port;
        std::istringstream answers("yes\n");
        std::ostringstream out;
        std::ostringstream errors;
        QCOMPARE(runWiringCheck(port, quick(true), answers, out, errors,
                                [&port] { return reads(port) >= 1; }),
                 0);
        const QString text = QString::fromStdString(out.str());
        for (const char* part :
             {"Measure each pin against GND;", "raises the transmit key (DTR)",
              "All data lines low: TXD to RI read low.",
              "frame (D0): TXD high for 0 s, RXD, RTS and DTR low",
              "transmit key (D4): DTR high for 0 s, TXD, RXD and RTS low: the radio transmits",
              "busy (D7): RI high: the radio says the channel is free"}) {
            QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
        }
        QVERIFY2(!text.contains(QStringLiteral("pin 2")), qPrintable(text));
    }

    void aPortThatFailsEndsTheCheck() {
        DeadPort port;
        std::istringstream answers;
        std::ostringstream out;
        std::ostringstream errors;
        QCOMPARE(runWiringCheck(port, quick(false), answers, out, errors, [] { return false; }), 1);
        QVERIFY2(QString::fromStdString(errors.str())
                     .contains(QStringLiteral("the wiring check stopped: the port is gone")),
                 errors.str().c_str());
    }
};

QTEST_GUILESS_MAIN(WiringCheckTest)
#include "wiringCheckTest.moc"
