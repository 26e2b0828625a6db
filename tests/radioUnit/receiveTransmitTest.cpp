#include "radioLink/simulatedRadio.h"
#include "stationFixture.h"

#include <sstream>

// The poll timer, BUSY, the scanner and PUSH TO TALK on the real window.
class ReceiveTransmitTest : public QObject {
    Q_OBJECT
private slots:
    void firstTick_data();
    void firstTick();
    void busyIndicator();
    void scan_data();
    void scan();
    void scanHoldsOnABusyChannel();
    void pressStopsTheScan();

    void mousePressAndRelease();
    void keysOnPushToTalk_data();
    void keysOnPushToTalk();
    void heldKeyRekeysOnEveryRepeat();
    void pressOutOfBandStillKeys();
    void tuningWhileTransmitting();
    void pollTimerPausedWhileTransmitting();

    void losingTheApplicationReleases();
    void exitReleasesAKeyedTransmitter_data();
    void exitReleasesAKeyedTransmitter();
};

namespace {

const QColor Aqua(0, 255, 255);
const QColor Red(255, 0, 0);
const QColor Yellow(255, 255, 0);

void Started(Station& station) {
    station.tick();
    station.log();
}

QStringList Repeat(const QStringList& items, int times) {
    QStringList all;
    for (int i = 0; i < times; ++i) {
        all << items;
    }
    return all;
}

} // namespace

void ReceiveTransmitTest::firstTick_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QStringList>("log"); // first tick, then a second one
    QTest::addColumn<int>("vfoPos");
    QTest::addColumn<QString>("display");

    QTest::newRow("in band") << 27200 << QStringList{"rx 27200"} << 5440 << "27200";
    QTest::newRow("not on a 5 kHz step") << 27203 << QStringList{"rx 27200"} << 5440 << "27200";
    // Outside the band the range change inside the change handler moves the
    // position again: the nested run loads, then the outer one.
    QTest::newRow("below the band")
        << 26500 << QStringList{"rx 27000", "rx 27000"} << 5400 << "27000";
    QTest::newRow("above the band")
        << 27900 << QStringList{"rx 27450", "rx 27450"} << 5490 << "27450";
    // div 5 is 0: the set-up is retried on every tick and loads nothing.
    QTest::newRow("div 5 is 0") << 4 << QStringList{} << 0 << "";
    QTest::newRow("div 5 is 0, negative") << -4 << QStringList{} << 0 << "";
    // -5 and below: the position clamps to 0 where it already is, and the
    // set-up is never tried again.
    QTest::newRow("-5") << -5 << QStringList{} << -1 << "";
}

void ReceiveTransmitTest::firstTick() {
    QFETCH(int, freqTime);
    Station station([&](StationState& s) { s.FreqTime = freqTime; });
    station.tick();
    station.tick();
    QTEST(station.log(), "log");
    QTEST(station.form->VfoPos, "vfoPos");
    QTEST(station.form->Label1->text(), "display");
    QCOMPARE(station.form->Label2->text(), QString("RX-"));
    QCOMPARE(station.form->Label2->background(), Aqua);
}

void ReceiveTransmitTest::busyIndicator() {
    Station station;
    Started(station);
    StationLabel* busy = station.form->Label3;

    station.recorder.scriptStatus({0x80, 0x7f});
    station.tick();
    QCOMPARE(busy->text(), QString("BUSY"));
    QCOMPARE(busy->background(), Yellow);
    station.tick();
    QCOMPARE(busy->text(), QString("   "));
    QCOMPARE(busy->background(), Aqua);
}

void ReceiveTransmitTest::scan_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QString>("channel"); // a channel button to click first, or none
    QTest::addColumn<QStringList>("log"); // three scan ticks
    QTest::newRow("VFO steps") << 27200 << "" << QStringList{"rx 27205", "rx 27210", "rx 27215"};
    QTest::newRow("VFO wraps") << 27445 << "" << QStringList{"rx 27450", "rx 27000", "rx 27005"};
    QTest::newRow("channels wrap")
        << 27200 << "M7" << QStringList{"rx 27080", "rx 27010", "rx 27020"};
}

void ReceiveTransmitTest::scan() {
    QFETCH(int, freqTime);
    QFETCH(QString, channel);
    Station station([&](StationState& s) { s.FreqTime = freqTime; });
    Started(station);
    TForm1& form = *station.form;
    if (channel == u"M7") {
        QTest::mouseClick(form.SpeedButton11, Qt::LeftButton);
    }
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
    QVERIFY(form.SpeedButton9->isDown());
    station.log();

    for (int i = 0; i < 3; ++i) {
        station.tick();
    }
    QTEST(station.log(), "log");
}

// The simulated radio's busy list: the scan stops on 27210 kHz and stays.
void ReceiveTransmitTest::scanHoldsOnABusyChannel() {
    std::ostringstream report;
    SimulatedRadio radio({27210}, report);
    Station station({}, &radio);
    Started(station);
    TForm1& form = *station.form;
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);

    station.tick();
    station.tick();
    QCOMPARE(radio.synthesizerKhz(), std::optional<int32_t>(27210 - 10700));
    for (int i = 0; i < 3; ++i) {
        station.tick();
        QCOMPARE(form.Label3->text(), QString("BUSY"));
    }
    QCOMPARE(radio.synthesizerKhz(), std::optional<int32_t>(27210 - 10700));
    QCOMPARE(form.Label1->text(), QString("27210"));

    // Tuned off the busy channel by hand, the scan goes on.
    QTest::keyClick(form.TrackBar1, Qt::Key_Right);
    station.tick();
    QCOMPARE(form.Label3->text(), QString("   "));
    QCOMPARE(form.Label1->text(), QString("27220"));
}

void ReceiveTransmitTest::pressStopsTheScan() {
    Station station;
    Started(station);
    TForm1& form = *station.form;
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
    station.tick();
    station.log();

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(!form.SpeedButton9->isDown());
    QCOMPARE(station.log(), QStringList({"tx 27205", "port 0x10", "rx 27205", "port 0x00"}));
    station.tick();
    station.tick();
    QVERIFY(station.log().isEmpty());
}

void ReceiveTransmitTest::mousePressAndRelease() {
    Station station;
    Started(station);
    TForm1& form = *station.form;
    form.Timer1->start();

    QTest::mousePress(form.Button1, Qt::LeftButton);
    QCOMPARE(station.log(), QStringList({"tx 27200", "port 0x10"}));
    QVERIFY(station.state.TxOn);
    QCOMPARE(form.Label2->text(), QString("TX-"));
    QCOMPARE(form.Label2->background(), Red);
    QCOMPARE(form.Label3->text(), QString("   "));
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Label1->text(), QString("27200"));

    QTest::mouseRelease(form.Button1, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));
    QCOMPARE(station.log(), QStringList({"rx 27200", "port 0x00"}));
    QVERIFY(!station.state.TxOn);
    QCOMPARE(form.Label2->text(), QString("RX-"));
    QCOMPARE(form.Label2->background(), Aqua);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(station.state.PortLatch, uint8_t(0x00));
}

void ReceiveTransmitTest::keysOnPushToTalk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("log");
    const QStringList press{"tx 27200", "port 0x10", "rx 27200", "port 0x00"};
    const QStringList releaseOnly{"rx 27200", "port 0x00"};
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << press;
    QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << releaseOnly;
    // The Shift key's own release is one more release.
    QTest::newRow("shift enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier)
                                 << press + releaseOnly;
    // A lone Shift is no press, but its release is a release.
    QTest::newRow("shift") << int(Qt::Key_Shift) << int(Qt::NoModifier) << releaseOnly;
}

void ReceiveTransmitTest::keysOnPushToTalk() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Station station;
    Started(station);
    QTest::keyClick(station.form->Button1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(station.log(), "log");
    QVERIFY(station.form->Timer1->isActive());
}

// Every auto-repeat reloads the transmit frequency (the loader drops the
// transmit line for the load) and keys again; the real release unkeys.
void ReceiveTransmitTest::heldKeyRekeysOnEveryRepeat() {
    Station station;
    Started(station);
    PushToTalkButton* button = station.form->Button1;

    QTest::keyPress(button, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button, &press);
    }
    QTest::keyRelease(button, Qt::Key_Space);
    const QStringList expected =
        Repeat(QStringList{"tx 27200", "port 0x10"}, 4) + QStringList{"rx 27200", "port 0x00"};
    QCOMPARE(station.log(), expected);
    QCOMPARE(station.state.PortLatch, uint8_t(0x00));
}

void ReceiveTransmitTest::pressOutOfBandStillKeys() {
    Station station([](StationState& s) { s.TxFreq[1] = 29000; });
    Started(station);
    TForm1& form = *station.form;
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    station.log();

    QTest::mousePress(form.Button1, Qt::RightButton);
    QCOMPARE(station.log(), QStringList({"port 0x10"}));
    QCOMPARE(form.Label1->text(), QString("-ERROR- "));
    QTest::mouseRelease(form.Button1, Qt::RightButton);
    QCOMPARE(station.log(), QStringList({"rx 27010", "port 0x00"}));
    QCOMPARE(form.Label1->text(), QString("CH1"));
}

// A key holds PUSH TO TALK while the slider is moved with the mouse: each
// load drops the transmit line, uses the transmit frequency and re-enables
// the poll timer; the key's release then goes to the slider, so TxOn stays.
void ReceiveTransmitTest::tuningWhileTransmitting() {
    Station station;
    Started(station);
    TForm1& form = *station.form;
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyPress(form.Button1, Qt::Key_A);
    station.log();

    QTest::mouseClick(form.TrackBar1, Qt::LeftButton, Qt::NoModifier,
                      form.TrackBar1->thumbRect().center() + QPoint(60, 0));
    QVERIFY(form.TrackBar1->hasFocus());
    QCOMPARE(station.log(), QStringList({"tx 27210", "tx 27210"}));
    QCOMPARE(station.state.PortLatch, uint8_t(0x01));
    QVERIFY(form.Timer1->isActive());
    QTest::keyRelease(form.TrackBar1, Qt::Key_A);
    QVERIFY(station.state.TxOn);
    QCOMPARE(form.Label2->text(), QString("TX-"));
}

void ReceiveTransmitTest::pollTimerPausedWhileTransmitting() {
    Station station;
    TForm1& form = *station.form;
    form.Timer1->start();
    QTRY_COMPARE(form.Label1->text(), QString("27200")); // the first real tick
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
    QTest::mousePress(form.Button1, Qt::LeftButton);
    station.log();

    QTest::qWait(500);
    QVERIFY(station.log().isEmpty()); // no scan while transmitting
    QTest::mouseRelease(form.Button1, Qt::LeftButton);
    station.log();
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);
    QTRY_VERIFY(!station.recorder.writes().empty()); // scanning again
}

// Another program taking the keyboard while a key holds PUSH TO TALK: its
// release would never come, so the deactivation releases.
void ReceiveTransmitTest::losingTheApplicationReleases() {
    Station station;
    Started(station);
    QEvent deactivate(QEvent::ApplicationDeactivate);

    QCoreApplication::sendEvent(qApp, &deactivate);
    QVERIFY(station.log().isEmpty()); // not transmitting: nothing to release

    QTest::keyPress(station.form->Button1, Qt::Key_Space);
    station.log();
    QCoreApplication::sendEvent(qApp, &deactivate);
    QCOMPARE(station.log(), QStringList({"rx 27200", "port 0x00"}));
    QVERIFY(!station.state.TxOn);
    QCOMPARE(station.form->Label2->text(), QString("RX-"));
}

void ReceiveTransmitTest::exitReleasesAKeyedTransmitter_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("tuneWhileKeyed");
    QTest::addColumn<QStringList>("log"); // written after the window is gone
    QTest::newRow("keyed") << true << false << QStringList{"port 0x00"};
    QTest::newRow("receiving") << false << false << QStringList{};
    // TxOn is still true, but the last load already dropped the line.
    QTest::newRow("line dropped by a load") << true << true << QStringList{};
}

void ReceiveTransmitTest::exitReleasesAKeyedTransmitter() {
    QFETCH(bool, keyed);
    QFETCH(bool, tuneWhileKeyed);
    Station station;
    Started(station);
    if (keyed) {
        QTest::keyPress(station.form->Button1, Qt::Key_Space);
    }
    if (tuneWhileKeyed) {
        QTest::keyClick(station.form->TrackBar1, Qt::Key_Right);
    }
    station.log();

    QVERIFY(station.form->close());
    station.form.reset();
    ReleaseTransmitterAtExit(station.state, station.link);
    QTEST(station.log(), "log");
}

QTEST_MAIN(ReceiveTransmitTest)
#include "receiveTransmitTest.moc"
