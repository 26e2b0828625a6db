// SPDX-License-Identifier: GPL-3.0-or-later
// The port lines and the synthesizer loader: the bytes of a load, the band
// window, the receive offset, the hooks around the writes, keying and busy.
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "support/loadStream.h"
#include "support/recorderPort.h"

#include <QFile>
#include <QTest>

namespace {

// A recorder that also checks each byte arrives through portLatch, and
// notes the writes of each batch (what a USB link sends in one transfer).
class LatchCheckingPort : public RecorderPort {
public:
    // Holds a reference to the station, so each write is checked against the latch as RadioLink
    // left it at that moment; the station must outlive the port.
    explicit LatchCheckingPort(const StationState& station) : station_(station) {}
    void writeData(uint8_t value) override {
        // A write counts as bypassed when its byte differs from portLatch, meaning RadioLink wrote
        // to the port without first storing that byte in the latch.
        if (station_.portLatch != value) {
            ++bypassed;
        }
        // Only writes between beginBatch and endBatch are counted; back() is valid here because
        // beginBatch pushed a counter before setting inBatch_.
        if (inBatch_) {
            ++batches.back();
        }
        RecorderPort::writeData(value);
    }
    void beginBatch() override {
        inBatch_ = true;
        // One counter per batch, so a result of {110} means a single batch held every byte of a
        // load.
        batches.push_back(0);
    }
    void endBatch() override { inBatch_ = false; }
    bool inBatch() const { return inBatch_; }

    int bypassed = 0;
    std::vector<int> batches;

private:
    const StationState& station_;
    bool inBatch_ = false;
};

// Notes each hook call with the number of bytes written by then.
class HookLog : public LoaderHooks {
public:
    explicit HookLog(const RecorderPort& port) : port_(port) {}
    // Each entry records how many bytes had been written when the hook ran, so the tests can check
    // the hooks' order against the writes.
    void showOnDisplay(const QString& text) override {
        events << QStringLiteral("show '%1' after %2").arg(text).arg(port_.writes().size());
    }
    void setPollTimerEnabled(bool enabled) override {
        events << QStringLiteral("timer %1 after %2")
                      .arg(enabled ? QStringLiteral("on") : QStringLiteral("off"))
                      .arg(port_.writes().size());
    }
    QStringList events;

private:
    const RecorderPort& port_;
};

// Returns an empty vector when the file cannot be opened, which the size check in
// receiveLoadMatchesListing turns into a failure.
std::vector<uint8_t> readHexFixture(const QString& path) {
    std::vector<uint8_t> bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return bytes;
    }
    while (!file.atEnd()) {
        // Text after '#' is dropped as a comment; readLine keeps the newline, so the last token of
        // a line needs trimmed() before it is parsed.
        const QString line = QString::fromLatin1(file.readLine()).section(QLatin1Char('#'), 0, 0);
        for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.trimmed().isEmpty()) {
                continue;
            }
            // Each token is read as hex; a token that is not hex parses as 0 instead of failing.
            bytes.push_back(static_cast<uint8_t>(token.trimmed().toUInt(nullptr, 16)));
        }
    }
    return bytes;
}

} // namespace

class RadioLinkTest : public QObject {
    Q_OBJECT

private slots:
    void receiveLoadMatchesListing();
    void loads_data();
    void loads();
    void setTransmit_data();
    void setTransmit();
    void portBusy_data();
    void portBusy();
    void loadsReachPortWithoutHooks();
};

// Compares a 27200 kHz receive load, byte for byte, with the listing in the fixture file.
void RadioLinkTest::receiveLoadMatchesListing() {
    const std::vector<uint8_t> expected =
        readHexFixture(QStringLiteral(ZELVAR_FIXTURES "/load-27200-rx.txt"));
    QCOMPARE(expected.size(), std::size_t{110});

    StationState station;
    RecorderPort port;
    RadioLink link(station, port);
    link.loadSynthesizer(27200);
    QCOMPARE(port.writes(), expected);
}

void RadioLinkTest::loads_data() {
    QTest::addColumn<int>("freq");
    QTest::addColumn<bool>("txOn");
    QTest::addColumn<int>("n"); // -1: refused
    QTest::addColumn<int>("a");

    // The rows fit N = f / 50 and A = (f mod 50) / 5, with f the channel when transmitting and the
    // channel minus 10700 when receiving: 27200 receiving gives 16500 / 50 = 330, and 27249
    // transmitting gives 544 remainder 49, so A = 9.
    QTest::newRow("band bottom, receiving") << 26000 << false << 306 << 0;
    QTest::newRow("27200 receiving") << 27200 << false << 330 << 0;
    QTest::newRow("27200 transmitting") << 27200 << true << 544 << 0;
    QTest::newRow("27205 receiving") << 27205 << false << 330 << 1;
    // Receiving, 27203 becomes 16503, which is 330 steps of 50 with 3 left over; 3 / 5 = 0, so the
    // odd kHz is lost.
    QTest::newRow("27203 drops the 3 kHz") << 27203 << false << 330 << 0;
    QTest::newRow("27249 transmitting, largest A") << 27249 << true << 544 << 9;
    QTest::newRow("band top, receiving") << 28000 << false << 346 << 0;
    QTest::newRow("band top, transmitting") << 28000 << true << 560 << 0;
    // The band check applies to the channel, 26000 to 28000 inclusive, whether receiving or
    // transmitting.
    QTest::newRow("just below the band") << 25999 << false << -1 << 0;
    QTest::newRow("just above the band") << 28001 << false << -1 << 0;
    QTest::newRow("above the band, transmitting") << 28001 << true << -1 << 0;
    // 16500 is the receive synthesizer frequency for 27200, but taken as a channel it lies below
    // the band and is refused.
    QTest::newRow("synthesizer frequency is not the channel") << 16500 << false << -1 << 0;
    QTest::newRow("negative") << -27200 << false << -1 << 0;
}

void RadioLinkTest::loads() {
    QFETCH(int, freq);
    QFETCH(bool, txOn);
    QFETCH(int, n);
    QFETCH(int, a);

    StationState station;
    station.transmitting = txOn;
    station.displayText = QStringLiteral("CH 19");
    // A keyed latch before the load: a good load must overwrite it, and a refused load must leave
    // it as it is.
    station.portLatch = 0x10; // keyed before the load
    LatchCheckingPort port(station);
    HookLog hooks(port);
    RadioLink link(station, port);
    link.setHooks(&hooks);

    link.loadSynthesizer(freq);

    // A refused load never touches the port and opens no batch, yet it still runs the hooks,
    // showing '-ERROR- ' instead of the display text.
    if (n < 0) {
        QVERIFY(port.accesses().empty());
        QVERIFY(port.batches.empty());
        QCOMPARE(station.portLatch, uint8_t{0x10});
        QCOMPARE(hooks.events, QStringList({QStringLiteral("timer off after 0"),
                                            QStringLiteral("show '-ERROR- ' after 0"),
                                            QStringLiteral("timer on after 0")}));
        return;
    }
    // decodeLoad expects 110 bytes: five idle 0x01 bytes at each end and twenty five-byte bit
    // groups, lowest bit first; N is bits 0 to 11, A is bits 12 to 18, and bit 19 is the closing
    // bit.
    const std::optional<LoadedWord> word = decodeLoad(port.writes());
    QVERIFY2(word.has_value(), "not a well-formed load");
    QCOMPARE(word->n, n);
    QCOMPARE(word->a, a);
    QCOMPARE(word->closing, 1);
    QCOMPARE(port.bypassed, 0);
    // The whole load is one batch, ended.
    QCOMPARE(port.batches, std::vector<int>{110});
    QVERIFY(!port.inBatch());
    // A load ends with idle 0x01 bytes, so the latch ends there and the key set before the load is
    // dropped.
    QCOMPARE(station.portLatch, uint8_t{0x01});
    // The poll timer goes off and the display text is shown before the first byte; the timer comes
    // back on only after all 110 bytes.
    QCOMPARE(hooks.events, QStringList({QStringLiteral("timer off after 0"),
                                        QStringLiteral("show 'CH 19' after 0"),
                                        QStringLiteral("timer on after 110")}));
}

void RadioLinkTest::setTransmit_data() {
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("latchBefore");
    QTest::addColumn<int>("written");

    // Flag 1 writes 0x10 outright, not ORed into the latch, so the idle 0x01 bit is cleared; every
    // other flag writes 0x00.
    QTest::newRow("1 keys, clearing the idle frame bit") << 1 << 0x01 << 0x10;
    QTest::newRow("0 releases") << 0 << 0x10 << 0x00;
    QTest::newRow("2 releases") << 2 << 0x10 << 0x00;
    QTest::newRow("255 releases") << 255 << 0x10 << 0x00;
}

void RadioLinkTest::setTransmit() {
    QFETCH(int, flag);
    QFETCH(int, latchBefore);
    QFETCH(int, written);

    StationState station;
    station.portLatch = static_cast<uint8_t>(latchBefore);
    LatchCheckingPort port(station);
    RadioLink link(station, port);
    link.setTransmit(static_cast<uint8_t>(flag));

    // Keying is one write, and that write goes through the latch.
    QCOMPARE(port.writes(), std::vector<uint8_t>{static_cast<uint8_t>(written)});
    QCOMPARE(station.portLatch, static_cast<uint8_t>(written));
    QCOMPARE(port.bypassed, 0);
}

void RadioLinkTest::portBusy_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("busy");

    // Only bit 7 of the status byte counts: 0xFF is busy, 0x7F is not.
    QTest::newRow("0x80") << 0x80 << 1;
    QTest::newRow("0xFF") << 0xFF << 1;
    QTest::newRow("0x7F") << 0x7F << 0;
    QTest::newRow("0x00") << 0x00 << 0;
}

void RadioLinkTest::portBusy() {
    QFETCH(int, status);
    QFETCH(int, busy);

    StationState station;
    RecorderPort port;
    // The scripted byte is what the port returns to the status read.
    port.scriptStatus({static_cast<uint8_t>(status)});
    RadioLink link(station, port);

    QCOMPARE(int(link.busy()), busy);
    QCOMPARE(port.accesses().size(), std::size_t{1}); // one read, no write
    QCOMPARE(port.writes().size(), std::size_t{0});
}

// With no hooks set the loader still writes; 30000 lies above the band and adds nothing, so the
// total stays at one load of 110 bytes.
void RadioLinkTest::loadsReachPortWithoutHooks() {
    StationState station;
    RecorderPort port;
    RadioLink link(station, port);
    link.loadSynthesizer(27200);
    link.loadSynthesizer(30000);
    QCOMPARE(port.writes().size(), std::size_t{110});
}

QTEST_GUILESS_MAIN(RadioLinkTest)
#include "radioLinkTest.moc"
