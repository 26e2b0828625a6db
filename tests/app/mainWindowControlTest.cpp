// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter between remote control and the main window: who owns a keyed
// transmitter (the operator's PUSH TO TALK or a remote client), what the
// window's loss of the keyboard releases, and the remote transmit time limit.
#include "app/mainWindowControl.h"
#include "support/stationFixture.h"

#include <sstream>

class MainWindowControlTest : public QObject {
    Q_OBJECT
private slots:
    void owners_data();
    void owners();
    void transmitLimit();
    void limitLeavesOtherKeys_data();
    void limitLeavesOtherKeys();
};

namespace {

// The VFO on 27200 kHz, driven by remote keying ("remote", "release") and
// by the operator ("press" and "let go" PUSH TO TALK with the mouse,
// "deactivate": another program takes the keyboard).
struct Keyed {
    explicit Keyed(int limitSeconds = 0) : limitSeconds(limitSeconds) {
        station.tick();
        station.log();
    }
    void run(const QStringList& actions) {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        for (const QString& action : actions) {
            if (action == u"remote") {
                adapter.keyTransmitter();
            } else if (action == u"release") {
                adapter.releaseTransmitter();
            } else if (action == u"press") {
                QTest::mousePress(station.controls->pushToTalk, Qt::LeftButton);
            } else if (action == u"let go") {
                QTest::mouseRelease(station.controls->pushToTalk, Qt::LeftButton);
            } else if (action == u"deactivate") {
                QCoreApplication::sendEvent(qApp, &deactivate);
            } else {
                qFatal("no such action");
            }
        }
    }

    int limitSeconds;
    Station station;
    std::ostringstream notes;
    MainWindowControl adapter{*station.window, station.state, station.link, limitSeconds, notes};
};

} // namespace

void MainWindowControlTest::owners_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("transmitting");

    const QStringList keyed{"tx 27200", "port 0x10"};
    const QStringList keyedAndReleased{"tx 27200", "port 0x10", "rx 27200", "port 0x00"};
    QTest::newRow("a remote key stays when the keyboard goes")
        << QStringList{"remote", "deactivate"} << keyed << true;
    QTest::newRow("a PUSH TO TALK key goes with the keyboard")
        << QStringList{"press", "deactivate"} << keyedAndReleased << false;
    QTest::newRow("PUSH TO TALK taken over remotely stays, without a reload")
        << QStringList{"press", "remote", "deactivate"} << keyed << true;
    QTest::newRow("a remote key taken over by PUSH TO TALK goes with the keyboard")
        << QStringList{"remote", "press", "deactivate"}
        << QStringList{"tx 27200", "port 0x10", "tx 27200", "port 0x10", "rx 27200", "port 0x00"}
        << false;
    QTest::newRow("letting go of PUSH TO TALK releases a remote key too")
        << QStringList{"press", "remote", "let go"} << keyedAndReleased << false;
    QTest::newRow("T 0 releases a PUSH TO TALK key")
        << QStringList{"press", "release", "deactivate"} << keyedAndReleased << false;
    QTest::newRow("a second remote key is no reload")
        << QStringList{"remote", "remote"} << keyed << true;
    QTest::newRow("released, then keyed by PUSH TO TALK")
        << QStringList{"remote", "release", "press", "deactivate"}
        << keyedAndReleased + keyedAndReleased << false;
}

void MainWindowControlTest::owners() {
    QFETCH(QStringList, actions);
    QFETCH(bool, transmitting);

    Keyed keyed;
    keyed.run(actions);
    QTEST(keyed.station.log(), "log");
    QCOMPARE(keyed.station.state.transmitting, transmitting);
    QCOMPARE(keyed.adapter.transmitting(), transmitting);
    QCOMPARE(keyed.station.controls->transmitIndicator->text(),
             transmitting ? QString("TX-") : QString("RX-"));
}

// A remote key left on: released once the limit is up, shown, and said why.
void MainWindowControlTest::transmitLimit() {
    Keyed keyed(1);
    keyed.run({"remote"});
    QVERIFY(keyed.station.state.transmitting);
    QTRY_VERIFY_WITH_TIMEOUT(!keyed.station.state.transmitting, 20000);
    QCOMPARE(keyed.station.log(), QStringList({"tx 27200", "port 0x10", "rx 27200", "port 0x00"}));
    QCOMPARE(keyed.station.controls->transmitIndicator->text(), QString("RX-"));
    QCOMPARE(keyed.notes.str(), std::string("zelvar: rigctl: transmitter released after 1 s of "
                                            "remote keying without \"T 0\" (the limit is "
                                            "--tx-timeout=SECONDS)\n"));
}

// The operator's PUSH TO TALK has no limit, and neither has a limit of 0.
void MainWindowControlTest::limitLeavesOtherKeys_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("PUSH TO TALK took the remote key over") << 1 << QStringList{"remote", "press"};
    QTest::newRow("released, then keyed by PUSH TO TALK")
        << 1 << QStringList{"remote", "release", "press"};
    QTest::newRow("no limit") << 0 << QStringList{"remote"};
}

void MainWindowControlTest::limitLeavesOtherKeys() {
    QFETCH(int, limit);
    QFETCH(QStringList, actions);

    Keyed keyed(limit);
    keyed.run(actions);
    QTest::qWait(2500); // over the limit of 1 s
    QVERIFY(keyed.station.state.transmitting);
    QCOMPARE(keyed.notes.str(), std::string());
}

QTEST_MAIN(MainWindowControlTest)
#include "mainWindowControlTest.moc"
