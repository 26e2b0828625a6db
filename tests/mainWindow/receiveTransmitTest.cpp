// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/stationFixture.h"

// The poll timer, BUSY, the scanner and PUSH TO TALK on the real window: the
// controls and the indicators with the station core (whose rules are tested
// on the core alone).
class ReceiveTransmitTest : public QObject {
    Q_OBJECT
private slots:
    void firstTick_data();
    void firstTick();
    void busyIndicator();
    void scan_data();
    void scan();
    void pressStopsTheScan();

    void mousePressAndRelease();
    void keysOnPushToTalk_data();
    void keysOnPushToTalk();
    void heldKeyRekeysOnEveryRepeat();
    void tuningWhileTransmitting();
    void pollTimerPausedWhileTransmitting();

    void losingTheApplicationReleases();
    void exitReleasesAKeyedTransmitter_data();
    void exitReleasesAKeyedTransmitter();
};

namespace {

// Each indicator's idle background is aqua: RX- and the blank BUSY both show it. TX- turns red,
// and BUSY turns yellow.
const QColor aqua(0, 255, 255);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);

// Runs the first poll tick, then drains the log, so a test's later log() holds only what the test
// itself caused. Every later log() call drains again in the same way.
void started(Station& station) {
    station.tick();
    station.log();
}

} // namespace

// Both rows fit vfoPos being the shown kHz divided by 5: 27200 / 5 = 5440, and 27000 / 5 = 5400.
// The in-band start loads once over two ticks. The start below the band comes up at 27000 and
// loads on both ticks.
void ReceiveTransmitTest::firstTick_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QStringList>("log"); // first tick, then a second one
    QTest::addColumn<int>("vfoPos");
    QTest::addColumn<QString>("display");

    QTest::newRow("in band") << 27200 << QStringList{"rx 27200"} << 5440 << "27200";
    QTest::newRow("below the band")
        << 26500 << QStringList{"rx 27000", "rx 27000"} << 5400 << "27000";
}

// Two ticks run before the log is read, so the log column shows whether the second tick loads
// again.
void ReceiveTransmitTest::firstTick() {
    QFETCH(int, freqTime);
    Station station([&](StationState& s) { s.startKhz = freqTime; });
    station.tick();
    station.tick();
    QTEST(station.log(), "log");
    QTEST(station.core.tuning().vfoStep, "vfoPos");
    QTEST(station.controls->frequencyDisplay->text(), "display");
    QCOMPARE(station.controls->transmitIndicator->text(), QString("RX-"));
    QCOMPARE(station.controls->transmitIndicator->background(), aqua);
}

void ReceiveTransmitTest::busyIndicator() {
    Station station;
    started(station);
    IndicatorLabel* busy = station.controls->busyIndicator;

    // The two scripted status bytes differ only in bit 7 (0x80 has it set, 0x7f has it clear). The
    // two ticks therefore show BUSY following that bit, then going back to blank.
    station.recorder.scriptStatus({0x80, 0x7f});
    station.tick();
    QCOMPARE(busy->text(), QString("BUSY"));
    QCOMPARE(busy->background(), yellow);
    station.tick();
    QCOMPARE(busy->text(), QString("   "));
    QCOMPARE(busy->background(), aqua);
}

// The M7 click's own load is drained before scanning starts, so the three entries are the scan
// ticks alone.
void ReceiveTransmitTest::scan_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QString>("channel"); // a channel button to click first, or none
    QTest::addColumn<QStringList>("log"); // three scan ticks
    QTest::newRow("channels wrap")
        << 27200 << "M7" << QStringList{"rx 27080", "rx 27010", "rx 27020"};
}

void ReceiveTransmitTest::scan() {
    QFETCH(int, freqTime);
    QFETCH(QString, channel);
    Station station([&](StationState& s) { s.startKhz = freqTime; });
    started(station);
    MainWindowControls& controls = *station.controls;
    if (channel == u"M7") {
        QTest::mouseClick(controls.channel(7), Qt::LeftButton);
    }
    QTest::mouseClick(controls.scanButton, Qt::LeftButton);
    // The scan button stays down while scanning. pressStopsTheScan relies on this state to see the
    // scan end.
    QVERIFY(controls.scanButton->isDown());
    station.log();

    for (int i = 0; i < 3; ++i) {
        station.tick();
    }
    QTEST(station.log(), "log");
}

// One scan tick moves the default 27200 to 27205. The PTT click then keys and unkeys on 27205, and
// the two ticks after it load nothing because the scan has stopped.
void ReceiveTransmitTest::pressStopsTheScan() {
    Station station;
    started(station);
    MainWindowControls& controls = *station.controls;
    QTest::mouseClick(controls.scanButton, Qt::LeftButton);
    station.tick();
    station.log();

    QTest::mouseClick(controls.pushToTalk, Qt::LeftButton);
    QVERIFY(!controls.scanButton->isDown());
    QCOMPARE(station.log(), QStringList({"tx 27205", "port 0x10", "rx 27205", "port 0x00"}));
    station.tick();
    station.tick();
    QVERIFY(station.log().isEmpty());
}

void ReceiveTransmitTest::mousePressAndRelease() {
    Station station;
    started(station);
    MainWindowControls& controls = *station.controls;
    // The poll timer is started here so the test can see it stop while keyed and run again after
    // release.
    controls.pollTimer->start();

    QTest::mousePress(controls.pushToTalk, Qt::LeftButton);
    QCOMPARE(station.log(), QStringList({"tx 27200", "port 0x10"}));
    QVERIFY(station.state.transmitting);
    QCOMPARE(controls.transmitIndicator->text(), QString("TX-"));
    QCOMPARE(controls.transmitIndicator->background(), red);
    QCOMPARE(controls.busyIndicator->text(), QString("   "));
    QVERIFY(!controls.pollTimer->isActive());
    QCOMPARE(controls.frequencyDisplay->text(), QString("27200"));

    // The release lands 40 pixels outside the button, above and to the left. It still unkeys, so
    // dragging off PUSH TO TALK cannot leave the transmitter keyed.
    QTest::mouseRelease(controls.pushToTalk, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));
    QCOMPARE(station.log(), QStringList({"rx 27200", "port 0x00"}));
    QVERIFY(!station.state.transmitting);
    QCOMPARE(controls.transmitIndicator->text(), QString("RX-"));
    QCOMPARE(controls.transmitIndicator->background(), aqua);
    QVERIFY(controls.pollTimer->isActive());
    QCOMPARE(station.state.portLatch, uint8_t(0x00));
}

void ReceiveTransmitTest::keysOnPushToTalk_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("log");
    // press is a full key-and-unkey pair on the current frequency; releaseOnly is just the unkey
    // half.
    const QStringList press{"tx 27200", "port 0x10", "rx 27200", "port 0x00"};
    const QStringList releaseOnly{"rx 27200", "port 0x00"};
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << press;
    // Return does not key, yet its release still writes the unkey pair.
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
    started(station);
    QTest::keyClick(station.controls->pushToTalk, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(station.log(), "log");
    // After every row the poll timer runs again, even in rows where only a release happened.
    QVERIFY(station.controls->pollTimer->isActive());
}

// Every auto-repeat reloads the transmit frequency (the loader drops the
// transmit line for the load) and keys again; the real release unkeys.
void ReceiveTransmitTest::heldKeyRekeysOnEveryRepeat() {
    Station station;
    started(station);
    PushToTalkButton* button = station.controls->pushToTalk;

    QTest::keyPress(button, Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        // The last constructor argument marks the event as auto-repeat. The repeated releases here
        // do not unkey; only the final, real keyRelease does.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(button, &press);
    }
    QTest::keyRelease(button, Qt::Key_Space);
    // The first press plus three repeats makes four tx/0x10 pairs, followed by one unkey.
    const QStringList expected =
        repeat(QStringList{"tx 27200", "port 0x10"}, 4) + QStringList{"rx 27200", "port 0x00"};
    QCOMPARE(station.log(), expected);
    QCOMPARE(station.state.portLatch, uint8_t(0x00));
}

// A key holds PUSH TO TALK while the slider is moved with the mouse: the
// slider takes the focus, and with it the key's release, so the focus
// leaving releases; the slider's loads then receive.
void ReceiveTransmitTest::tuningWhileTransmitting() {
    Station station;
    started(station);
    MainWindow& window = *station.window;
    MainWindowControls& controls = *station.controls;
    // Focus moves only in an active window. Without this wait, the slider click might not take
    // focus, and the release-on-focus-loss path would go untested.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyPress(controls.pushToTalk, Qt::Key_A);
    station.log();

    QTest::mouseClick(controls.tuningSlider, Qt::LeftButton, Qt::NoModifier,
                      controls.tuningSlider->thumbRect().center() + QPoint(60, 0));
    QVERIFY(controls.tuningSlider->hasFocus());
    QCOMPARE(station.log(), QStringList({"rx 27200", "port 0x00", "rx 27210", "rx 27210"}));
    QCOMPARE(station.state.portLatch, uint8_t(0x01));
    QVERIFY(controls.pollTimer->isActive());
    // The key's release now goes to the slider. Since the focus change already unkeyed, it writes
    // nothing and keys nothing.
    QTest::keyRelease(controls.tuningSlider, Qt::Key_A);
    QVERIFY(!station.state.transmitting);
    QCOMPARE(controls.transmitIndicator->text(), QString("RX-"));
    QVERIFY(station.log().isEmpty());
}

void ReceiveTransmitTest::pollTimerPausedWhileTransmitting() {
    Station station;
    MainWindowControls& controls = *station.controls;
    controls.pollTimer->start();
    // QTRY_COMPARE waits for the timer's first real tick to show the start frequency, instead of
    // driving tick() by hand.
    QTRY_COMPARE(controls.frequencyDisplay->text(), QString("27200")); // the first real tick
    QTest::mouseClick(controls.scanButton, Qt::LeftButton);
    QTest::mousePress(controls.pushToTalk, Qt::LeftButton);
    station.log();

    // The lost-port test counts a second as five poll periods. By that count, 500 ms would give at
    // least two ticks if the timer or the scan still ran while keyed.
    QTest::qWait(500);
    QVERIFY(station.log().isEmpty()); // no scan while transmitting
    QTest::mouseRelease(controls.pushToTalk, Qt::LeftButton);
    station.log();
    // The PTT press stopped the scan (see pressStopsTheScan), so a second click is needed to start
    // it again before the writes are awaited.
    QTest::mouseClick(controls.scanButton, Qt::LeftButton);
    QTRY_VERIFY(!station.recorder.writes().empty()); // scanning again
}

// Another program taking the keyboard while a key holds PUSH TO TALK: its
// release would never come, so the deactivation releases.
void ReceiveTransmitTest::losingTheApplicationReleases() {
    Station station;
    started(station);
    QEvent deactivate(QEvent::ApplicationDeactivate);

    QCoreApplication::sendEvent(qApp, &deactivate);
    // The deactivation is sent once without a key held, so a release is not written when nothing
    // is keyed.
    QVERIFY(station.log().isEmpty()); // not transmitting: nothing to release

    QTest::keyPress(station.controls->pushToTalk, Qt::Key_Space);
    station.log();
    QCoreApplication::sendEvent(qApp, &deactivate);
    QCOMPARE(station.log(), QStringList({"rx 27200", "port 0x00"}));
    QVERIFY(!station.state.transmitting);
    QCOMPARE(station.controls->transmitIndicator->text(), QString("RX-"));
}

void ReceiveTransmitTest::exitReleasesAKeyedTransmitter_data() {
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("tuneWhileKeyed");
    QTest::addColumn<QStringList>("log"); // written after the window is gone
    // The only row is keyed without tuning, so the tuneWhileKeyed branch is not exercised by this
    // data.
    QTest::newRow("keyed") << true << false << QStringList{"port 0x00"};
}

void ReceiveTransmitTest::exitReleasesAKeyedTransmitter() {
    QFETCH(bool, keyed);
    QFETCH(bool, tuneWhileKeyed);
    Station station;
    started(station);
    if (keyed) {
        QTest::keyPress(station.controls->pushToTalk, Qt::Key_Space);
    }
    if (tuneWhileKeyed) {
        QTest::keyClick(station.controls->tuningSlider, Qt::Key_Right);
    }
    // The keying writes are drained here, so the log column holds only what the close, the
    // window's destruction and releaseAtEnd write.
    station.log();

    QVERIFY(station.window->close());
    // The window is destroyed before releaseAtEnd runs, so the checked release is the one made
    // after the window is gone.
    station.window.reset();
    station.core.transmitter().releaseAtEnd();
    QTEST(station.log(), "log");
}

QTEST_MAIN(ReceiveTransmitTest)
#include "receiveTransmitTest.moc"
