// SPDX-License-Identifier: GPL-3.0-or-later
// The station core without any widget: tuning in both modes and what the
// order of the handlers makes of it, the first tick, BUSY and the scan,
// push-to-talk and who holds the transmitter, the band limits, OFF.
#include "ports/simulatedRadio.h"
#include "settings/stationSettings.h"
#include "support/reportLines.h"
#include "support/stationCoreFixture.h"

#include <QtTest>
#include <sstream>

namespace {

// Runs the operator's and the clients' actions on the core, one word each:
// "M1" .. "M8", "VFO", "SCAN" (clicks), "+" and "-" (an arrow key's press
// and release on the slider), "tick", "press" and "let go" (PUSH TO TALK
// with the left mouse button), "key" (a key press on it), "lose" (the window
// loses the keyboard), "leave" (the focus leaves PUSH TO TALK for the
// slider), "remote" and "release" (a client's "T 1" and "T 0"),
// "band LOW HIGH" (the band-limits dialog's OK).
void run(CoreStation& station, const QStringList& actions) {
    StationCore& core = *station.core;
    for (const QString& action : actions) {
        const QStringList words = action.split(u' ');
        if (words[0].startsWith(u'M')) {
            core.onChannelClicked(words[0].mid(1).toInt());
        } else if (action == u"VFO") {
            core.onVfoClicked();
        } else if (action == u"SCAN") {
            core.onScanClicked();
        } else if (action == u"+" || action == u"-") {
            station.key(action == u"+" ? 1 : -1);
        } else if (action == u"tick") {
            station.tick();
        } else if (action == u"press") {
            core.onPushToTalkPressed(TransmitHolder::mouseButton(Qt::LeftButton));
        } else if (action == u"key") {
            core.onPushToTalkPressed(TransmitHolder::key(Qt::Key_Space));
        } else if (action == u"let go") {
            core.onPushToTalkReleased();
        } else if (action == u"lose") {
            core.onKeyboardLost();
        } else if (action == u"leave") {
            core.onPushToTalkFocusLost();
        } else if (action == u"remote") {
            core.keyTransmitter();
        } else if (action == u"release") {
            core.releaseTransmitter();
        } else if (words[0] == u"band") {
            core.onBandLimitsApplied(words[1].toInt(), words[2].toInt());
        } else {
            qFatal("no such action: %s", qPrintable(action));
        }
    }
}

struct Range {
    int minimum;
    int maximum;
    int position;
    bool operator==(const Range&) const = default;
};

Range rangeOf(const SliderModel& range) {
    return {range.minimum(), range.maximum(), range.position()};
}

} // namespace

namespace QTest {
template <> char* toString(const Range& t) {
    return qstrdup(QByteArray::number(t.minimum) + " .. " + QByteArray::number(t.maximum) + " at " +
                   QByteArray::number(t.position));
}
} // namespace QTest

Q_DECLARE_METATYPE(Range)

class StationCoreTest : public QObject {
    Q_OBJECT
private slots:
    void tuning_data();
    void tuning();
    void truncatedBandLimits();
    void channelOutOfBand();
    void bandLimits_data();
    void bandLimits();
    void offSavesTheVfoFrequency();

    void firstTick_data();
    void firstTick();
    void busyIndicator();
    void scan_data();
    void scan();
    void scanHoldsOnABusyChannel();

    void pushToTalk_data();
    void pushToTalk();
    void heldKeyRekeysOnEveryRepeat();
    void pressOutOfBandStillKeys();
    void holders_data();
    void holders();
    void remoteTransmitLimit();
    void limitLeavesOtherKeys_data();
    void limitLeavesOtherKeys();
    void runEndReleasesAKeyedTransmitter_data();
    void runEndReleasesAKeyedTransmitter();
};

void StationCoreTest::tuning_data() {
    QTest::addColumn<QStringList>("before"); // done first, log not checked
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("button"); // the mode button down afterwards
    QTest::addColumn<int>("vfoStep");

    QTest::newRow("a VFO step loads, and the key's release loads again")
        << QStringList{} << "+" << QStringList{"rx 27205", "rx 27205"} << "27205"
        << "VFO" << 5441;
    QTest::newRow("M3 from VFO: channel 8, then 3")
        << QStringList{} << "M3" << QStringList{"rx 27080", "rx 27030"} << "CH3"
        << "M3" << 5440;
    QTest::newRow("M5 from VFO: channel 8, then 5")
        << QStringList{} << "M5" << QStringList{"rx 27080", "rx 27050"} << "CH5"
        << "M5" << 5440;
    QTest::newRow("M8 from VFO loads once")
        << QStringList{} << "M8" << QStringList{"rx 27080"} << "CH8"
        << "M8" << 5440;
    QTest::newRow("M1 from M3") << QStringList{"M3"} << "M1" << QStringList{"rx 27010"} << "CH1"
                                << "M1" << 5440;
    QTest::newRow("VFO returns to the last frequency")
        << QStringList{"M3"} << "VFO" << QStringList{"rx 27200"} << "27200"
        << "VFO" << 5440;
    QTest::newRow("VFO after tuning returns there")
        << QStringList{"+", "M5", "M2"} << "VFO" << QStringList{"rx 27205"} << "27205"
        << "VFO" << 5441;
    QTest::newRow("M3 again loads nothing") << QStringList{"M3"} << "M3" << QStringList{} << "CH3"
                                            << "M3" << 5440;
    QTest::newRow("VFO again loads nothing") << QStringList{} << "VFO" << QStringList{} << "27200"
                                             << "VFO" << 5440;
    // In memory mode the slider picks the channel and puts its button down;
    // the VFO step stays the one last used in VFO mode.
    QTest::newRow("the slider picks the next channel")
        << QStringList{"M3"} << "+" << QStringList{"rx 27040", "rx 27040"} << "CH4"
        << "M4" << 5440;
    QTest::newRow("the slider at the last channel stays there")
        << QStringList{"M8"} << "+" << QStringList{"rx 27080", "rx 27080"} << "CH8"
        << "M8" << 5440;
}

void StationCoreTest::tuning() {
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    CoreStation station;
    station.started();
    run(station, before);
    station.log();

    run(station, {action});
    QTEST(station.log(), "log");
    QTEST(station.view.display, "display");
    QTEST(station.view.button, "button");
    QTEST(station.core->tuning().vfoStep, "vfoStep");
    QCOMPARE(station.state.displayText, station.view.display);
}

void StationCoreTest::truncatedBandLimits() {
    CoreStation station([](StationState& s) {
        s.bandLowKhz = 27003;
        s.bandHighKhz = 27448;
        s.startKhz = 27449;
    });
    station.tick();
    QCOMPARE(rangeOf(station.core->tuningRange()), (Range{5400, 5489, 5489}));
    QCOMPARE(station.log(), QStringList({"rx 27445"}));
    QCOMPARE(station.view.display, QString("27445"));
}

// A channel outside the band window selects normally, shows "-ERROR- "
// and leaves the synthesizer where it was.
void StationCoreTest::channelOutOfBand() {
    CoreStation station([](StationState& s) { s.channels[2].receiveKhz = 25000; });
    station.started();

    run(station, {"M2"});
    QCOMPARE(station.log(), QStringList({"rx 27080"}));
    QCOMPARE(station.view.display, QString("-ERROR- "));
    QCOMPARE(station.view.button, QString("M2"));
    QCOMPARE(station.core->tuning().receiveKhz, 25000);
}

// The band-limits dialog's OK applies the limits to the tuning range at
// once, in whatever mode; the slider's rules make the rest.
void StationCoreTest::bandLimits_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<Range>("range");
    QTest::addColumn<QString>("display");

    QTest::newRow("a lower limit above the VFO moves it up")
        << QStringList{} << QStringList{"band 27300 27450"} << QStringList{"rx 27300"}
        << Range{5460, 5490, 5460} << "27300";
    QTest::newRow("limits around the VFO leave it")
        << QStringList{} << QStringList{"band 27100 27300"} << QStringList{}
        << Range{5420, 5460, 5440} << "27200";
    // The new minimum lies above the old maximum: refused, the maximum
    // widened; the next VFO click applies the minimum and retunes.
    QTest::newRow("a minimum the range refused waits for the next VFO click")
        << QStringList{} << QStringList{"band 27500 27600"} << QStringList{}
        << Range{5400, 5520, 5440} << "27200";
    QTest::newRow("which applies it")
        << QStringList{"band 27500 27600"} << QStringList{"VFO"} << QStringList{"rx 27500"}
        << Range{5500, 5520, 5500} << "27500";
    // In memory mode the minimum is refused (above 8): the range is 1 .. the
    // upper limit's step until the next change event narrows it again.
    QTest::newRow("in memory mode only the maximum is taken")
        << QStringList{"M8"} << QStringList{"band 27100 27300"} << QStringList{}
        << Range{1, 5460, 8} << "CH8";
    QTest::newRow("the next scan step loads channel 8 twice")
        << QStringList{"M8", "band 27100 27300", "SCAN"} << QStringList{"tick"}
        << QStringList{"rx 27080", "rx 27080"} << Range{1, 8, 8} << "CH8";
    QTest::newRow("and the one after wraps to channel 1")
        << QStringList{"M8", "band 27100 27300", "SCAN", "tick"} << QStringList{"tick"}
        << QStringList{"rx 27010"} << Range{1, 8, 1} << "CH1";
}

void StationCoreTest::bandLimits() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, actions);
    CoreStation station;
    station.started();
    run(station, before);
    station.log();

    run(station, actions);
    QTEST(station.log(), "log");
    QTEST(rangeOf(station.core->tuningRange()), "range");
    QTEST(station.view.display, "display");
}

// OFF saves the VFO's frequency as the start-up frequency, also from memory mode.
void StationCoreTest::offSavesTheVfoFrequency() {
    CoreStation station;
    station.started();
    run(station, {"-", "M4"});

    station.core->saveSettingsAtOff();
    QCOMPARE(station.state.startKhz, 27195);
    StationState saved;
    loadSettings(saved);
    QCOMPARE(saved.startKhz, 27195);
    QCOMPARE(saved.channels[4].receiveKhz, 27040);
    QCOMPARE(saved.channels[4].name, QString("CH4"));
}

void StationCoreTest::firstTick_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QStringList>("log"); // first tick, then a second one
    QTest::addColumn<int>("vfoStep");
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
    QTest::newRow("0") << 0 << QStringList{} << 0 << "";
    QTest::newRow("div 5 is 0") << 4 << QStringList{} << 0 << "";
    QTest::newRow("div 5 is 0, negative") << -4 << QStringList{} << 0 << "";
    // -5 and below: the position clamps to 0 where it already is, and the
    // set-up is never tried again.
    QTest::newRow("-5") << -5 << QStringList{} << -1 << "";
}

void StationCoreTest::firstTick() {
    QFETCH(int, freqTime);
    CoreStation station([&](StationState& s) { s.startKhz = freqTime; });
    station.tick();
    station.tick();
    QTEST(station.log(), "log");
    QTEST(station.core->tuning().vfoStep, "vfoStep");
    QTEST(station.view.display, "display");
    QCOMPARE(station.view.indicator, QString("RX-"));
}

void StationCoreTest::busyIndicator() {
    CoreStation station;
    station.started();

    station.recorder.scriptStatus({0x80, 0x7f});
    station.tick();
    QCOMPARE(station.view.busy, QString("BUSY"));
    station.tick();
    QCOMPARE(station.view.busy, QString("   "));
}

void StationCoreTest::scan_data() {
    QTest::addColumn<int>("freqTime");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("log"); // three scan ticks
    QTest::newRow("VFO steps") << 27200 << QStringList{}
                               << QStringList{"rx 27205", "rx 27210", "rx 27215"};
    QTest::newRow("VFO wraps") << 27445 << QStringList{}
                               << QStringList{"rx 27450", "rx 27000", "rx 27005"};
    QTest::newRow("channels wrap")
        << 27200 << QStringList{"M7"} << QStringList{"rx 27080", "rx 27010", "rx 27020"};
    // A press stops the scan for good: SCAN must be clicked again.
    QTest::newRow("a press stops the scan")
        << 27200 << QStringList{"press", "let go"} << QStringList{};
}

void StationCoreTest::scan() {
    QFETCH(int, freqTime);
    QFETCH(QStringList, before);
    CoreStation station([&](StationState& s) { s.startKhz = freqTime; });
    station.started();
    run(station, {"SCAN"});
    QVERIFY(station.view.scanning);
    run(station, before);
    station.log();

    for (int i = 0; i < 3; ++i) {
        station.tick();
    }
    QTEST(station.log(), "log");
    QCOMPARE(station.view.scanning, station.core->scanning());
}

// The simulated radio's busy list: the scan stops on 27210 kHz and stays;
// tuned off it by hand, the scan goes on.
void StationCoreTest::scanHoldsOnABusyChannel() {
    std::ostringstream report;
    SimulatedRadio radio({27210}, report);
    CoreStation station({}, &radio);
    station.started();
    run(station, {"SCAN", "tick", "tick"});
    QCOMPARE(reportLines(report).back(), std::string("radio: receiving 27210 kHz"));
    for (int i = 0; i < 3; ++i) {
        station.tick();
        QCOMPARE(station.view.busy, QString("BUSY"));
    }
    QCOMPARE(reportLines(report).back(), std::string("radio: receiving 27210 kHz"));
    QCOMPARE(station.view.display, QString("27210"));

    run(station, {"+", "tick"});
    QCOMPARE(station.view.busy, QString("   "));
    QCOMPARE(station.view.display, QString("27220"));
}

void StationCoreTest::pushToTalk_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<int>("portLatch");
    QTest::addColumn<bool>("polling");

    QTest::newRow("a press keys on the transmit frequency")
        << QStringList{"M3", "press"}
        << QStringList{"rx 27080", "rx 27030", "tx 27130", "port 0x10"} << "TX-" << 0x10 << false;
    QTest::newRow("the release receives again")
        << QStringList{"M3", "press", "let go"}
        << QStringList{"rx 27080", "rx 27030", "tx 27130", "port 0x10", "rx 27030", "port 0x00"}
        << "RX-" << 0x00 << true;
    // Any release on PUSH TO TALK runs the release (a lone Shift's, say).
    QTest::newRow("a release while receiving")
        << QStringList{"let go"} << QStringList{"rx 27200", "port 0x00"} << "RX-" << 0x00 << true;
    // Tuning while a key holds PUSH TO TALK: the focus went to the slider,
    // where the key's release would go, so it released first; the slider's
    // loads then receive.
    QTest::newRow("tuning while transmitting")
        << QStringList{"key", "leave", "+"}
        << QStringList{"tx 27200", "port 0x10", "rx 27200", "port 0x00", "rx 27205", "rx 27205"}
        << "RX-" << 0x01 << true;
}

void StationCoreTest::pushToTalk() {
    QFETCH(QStringList, actions);
    QFETCH(int, portLatch);
    CoreStation station;
    station.started();
    station.pollTimer()->start();

    run(station, actions);
    QTEST(station.log(), "log");
    QTEST(station.view.indicator, "indicator");
    QCOMPARE(station.state.portLatch, static_cast<uint8_t>(portLatch));
    QTEST(station.pollTimer()->isActive(), "polling");
    QCOMPARE(station.state.transmitting, station.view.indicator == u"TX-");
    QCOMPARE(station.view.busy, QString("   "));
}

// Every repeat of a held key reloads the transmit frequency (the loader
// drops the key line for the load) and keys again.
void StationCoreTest::heldKeyRekeysOnEveryRepeat() {
    CoreStation station;
    station.started();
    run(station, {"key", "key", "key", "key", "let go"});
    const QStringList expected =
        repeat(QStringList{"tx 27200", "port 0x10"}, 4) + QStringList{"rx 27200", "port 0x00"};
    QCOMPARE(station.log(), expected);
    QCOMPARE(station.state.portLatch, uint8_t(0x00));
}

// An out-of-band transmit frequency shows "-ERROR- " and still keys.
void StationCoreTest::pressOutOfBandStillKeys() {
    CoreStation station([](StationState& s) { s.channels[1].transmitKhz = 29000; });
    station.started();
    run(station, {"M1"});
    station.log();

    run(station, {"press"});
    QCOMPARE(station.log(), QStringList({"port 0x10"}));
    QCOMPARE(station.view.display, QString("-ERROR- "));
    run(station, {"let go"});
    QCOMPARE(station.log(), QStringList({"rx 27010", "port 0x00"}));
    QCOMPARE(station.view.display, QString("CH1"));
}

// Who holds the transmitter: the operator's hand (whose release goes to
// whichever window has the keyboard, so losing it releases) or a client.
void StationCoreTest::holders_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("transmitting");
    QTest::addColumn<int>("holder");

    const int nobody = int(TransmitHolder::Kind::Nobody);
    const int mouse = int(TransmitHolder::Kind::MouseButton);
    const int client = int(TransmitHolder::Kind::RemoteClient);
    const QStringList keyed{"tx 27200", "port 0x10"};
    const QStringList keyedAndReleased{"tx 27200", "port 0x10", "rx 27200", "port 0x00"};
    QTest::newRow("a remote key stays when the keyboard goes")
        << QStringList{"remote", "lose"} << keyed << true << client;
    QTest::newRow("a PUSH TO TALK key goes with the keyboard")
        << QStringList{"press", "lose"} << keyedAndReleased << false << nobody;
    QTest::newRow("losing the keyboard while receiving does nothing")
        << QStringList{"lose"} << QStringList{} << false << nobody;
    QTest::newRow("PUSH TO TALK taken over remotely stays, without a reload")
        << QStringList{"press", "remote", "lose"} << keyed << true << client;
    QTest::newRow("a remote key taken over by PUSH TO TALK goes with the keyboard")
        << QStringList{"remote", "press", "lose"}
        << QStringList{"tx 27200", "port 0x10", "tx 27200", "port 0x10", "rx 27200", "port 0x00"}
        << false << nobody;
    QTest::newRow("a remote key taken over by PUSH TO TALK is the operator's")
        << QStringList{"remote", "press"} << keyed + keyed << true << mouse;
    QTest::newRow("letting go of PUSH TO TALK releases a remote key too")
        << QStringList{"press", "remote", "let go"} << keyedAndReleased << false << nobody;
    QTest::newRow("T 0 releases a PUSH TO TALK key")
        << QStringList{"press", "release", "lose"} << keyedAndReleased << false << nobody;
    QTest::newRow("a PUSH TO TALK key goes with the focus")
        << QStringList{"key", "leave"} << keyedAndReleased << false << nobody;
    // The pointer grab still brings the button's release to PUSH TO TALK.
    QTest::newRow("a mouse button stays when the focus goes")
        << QStringList{"press", "leave"} << keyed << true << mouse;
    QTest::newRow("a remote key stays when the focus goes")
        << QStringList{"remote", "leave"} << keyed << true << client;
    QTest::newRow("a second remote key is no reload")
        << QStringList{"remote", "remote"} << keyed << true << client;
    QTest::newRow("released, then keyed by PUSH TO TALK")
        << QStringList{"remote", "release", "press", "lose"} << keyedAndReleased + keyedAndReleased
        << false << nobody;
}

void StationCoreTest::holders() {
    QFETCH(QStringList, actions);
    QFETCH(bool, transmitting);
    QFETCH(int, holder);
    CoreStation station;
    station.started();

    run(station, actions);
    QTEST(station.log(), "log");
    QCOMPARE(station.state.transmitting, transmitting);
    QCOMPARE(station.core->transmitting(), transmitting);
    QCOMPARE(int(station.core->transmitter().holder().kind), holder);
    QCOMPARE(station.view.indicator, transmitting ? QString("TX-") : QString("RX-"));
}

// A remote key left on: released once the limit is up, shown, and said why.
void StationCoreTest::remoteTransmitLimit() {
    CoreStation station;
    std::ostringstream notes;
    station.core->setRemoteTransmitLimit(1, notes);
    station.started();
    run(station, {"remote"});
    QVERIFY(station.state.transmitting);
    QTRY_VERIFY_WITH_TIMEOUT(!station.state.transmitting, 20000);
    QCOMPARE(station.log(), QStringList({"tx 27200", "port 0x10", "rx 27200", "port 0x00"}));
    QCOMPARE(station.view.indicator, QString("RX-"));
    QCOMPARE(notes.str(), std::string("zelvar: rigctl: transmitter released after 1 s of "
                                      "remote keying without \"T 0\" (the limit is "
                                      "--tx-timeout=SECONDS)\n"));
}

// The operator's PUSH TO TALK has no limit, and neither has a limit of 0.
void StationCoreTest::limitLeavesOtherKeys_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("PUSH TO TALK took the remote key over") << 1 << QStringList{"remote", "press"};
    QTest::newRow("released, then keyed by PUSH TO TALK")
        << 1 << QStringList{"remote", "release", "press"};
    QTest::newRow("no limit") << 0 << QStringList{"remote"};
}

void StationCoreTest::limitLeavesOtherKeys() {
    QFETCH(int, limit);
    QFETCH(QStringList, actions);
    CoreStation station;
    std::ostringstream notes;
    station.core->setRemoteTransmitLimit(limit, notes);
    station.started();

    run(station, actions);
    QTest::qWait(2500); // over the limit of 1 s
    QVERIFY(station.state.transmitting);
    QCOMPARE(notes.str(), std::string());
}

// The run's end releases a transmitter the last byte left keyed, and
// touches the port for nothing else.
void StationCoreTest::runEndReleasesAKeyedTransmitter_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("log"); // written by the run's end
    QTest::newRow("keyed") << QStringList{"key"} << QStringList{"port 0x00"};
    QTest::newRow("keyed by a client") << QStringList{"remote"} << QStringList{"port 0x00"};
    QTest::newRow("receiving") << QStringList{} << QStringList{};
    // transmitting is still set, but the last load already dropped the line.
    QTest::newRow("line dropped by a load") << QStringList{"key", "+"} << QStringList{};
}

void StationCoreTest::runEndReleasesAKeyedTransmitter() {
    QFETCH(QStringList, actions);
    CoreStation station;
    station.started();
    run(station, actions);
    station.core->beginShutdown();
    run(station, {"lose"}); // the windows going away release nothing
    station.log();

    station.core.reset();
    QTEST(station.log(), "log");
}

QTEST_GUILESS_MAIN(StationCoreTest)
#include "stationCoreTest.moc"
