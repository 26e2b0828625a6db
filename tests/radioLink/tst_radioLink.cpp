// The port lines and the synthesizer loader: the bytes of a load, the band
// window, the receive offset, the hooks around the writes, keying and busy.
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioLink/stationState.h"
#include "support/loadStream.h"

#include <QFile>
#include <QTest>

namespace {

// A recorder that also checks each byte arrives through PortLatch.
class LatchCheckingPort : public RecorderPort {
public:
    // Keeps a reference to the station, so every write is compared with the latch as it stands at
    // that moment; the station must live longer than the port.
    explicit LatchCheckingPort(const StationState& station) : station_(station) {}
    void writeData(uint8_t value) override {
        // A byte that does not match PortLatch was written without first being stored in the
        // latch, and is counted as bypassed.
        if (station_.PortLatch != value) {
            ++bypassed;
        }
        RecorderPort::writeData(value);
    }
    int bypassed = 0;

private:
    const StationState& station_;
};

// Notes each hook call with the number of bytes written by then.
class HookLog : public LoaderHooks {
public:
    explicit HookLog(const RecorderPort& port) : port_(port) {}
    // Each entry carries the byte count at the time of the call, which places the hook between the
    // writes.
    void showDisplay(const QString& text) override {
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

// A file that fails to open yields an empty vector, so the 110-byte check in
// receiveLoadMatchesListing fails.
std::vector<uint8_t> ReadHexFixture(const QString& path) {
    std::vector<uint8_t> bytes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return bytes;
    }
    while (!file.atEnd()) {
        // Anything after '#' is a comment; readLine leaves the newline on, which is why tokens are
        // trimmed.
        const QString line = QString::fromLatin1(file.readLine()).section(QLatin1Char('#'), 0, 0);
        for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.trimmed().isEmpty()) {
                continue;
            }
            // Tokens are parsed as hex, and a token that is not hex becomes 0.
            bytes.push_back(static_cast<uint8_t>(token.trimmed().toUInt(nullptr, 16)));
        }
    }
    return bytes;
}

} // namespace

class TestRadioLink : public QObject {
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

// A 27200 kHz receive load must match the fixture listing byte for byte.
void TestRadioLink::receiveLoadMatchesListing() {
    const std::vector<uint8_t> expected =
        ReadHexFixture(QStringLiteral(ZELVAR_FIXTURES "/load-27200-rx.txt"));
    QCOMPARE(expected.size(), std::size_t{110});

    StationState station;
    RecorderPort port;
    RadioLink link(station, port);
    link.LoadSynth(27200);
    QCOMPARE(port.writes(), expected);
}

void TestRadioLink::loads_data() {
    QTest::addColumn<int>("freq");
    QTest::addColumn<bool>("txOn");
    QTest::addColumn<int>("n"); // -1: refused
    QTest::addColumn<int>("a");

    // Each row fits N = f / 50 and A = (f mod 50) / 5, where f is the channel when transmitting
    // and the channel minus 10700 when receiving: 26000 receiving gives 15300 / 50 = 306, and
    // 28000 transmitting gives 560.
    QTest::newRow("band bottom, receiving") << 26000 << false << 306 << 0;
    QTest::newRow("27200 receiving") << 27200 << false << 330 << 0;
    QTest::newRow("27200 transmitting") << 27200 << true << 544 << 0;
    QTest::newRow("27205 receiving") << 27205 << false << 330 << 1;
    // 27203 receiving is 16503 = 330 × 50 + 3, and 3 / 5 rounds down to 0.
    QTest::newRow("27203 drops the 3 kHz") << 27203 << false << 330 << 0;
    QTest::newRow("27249 transmitting, largest A") << 27249 << true << 544 << 9;
    QTest::newRow("band top, receiving") << 28000 << false << 346 << 0;
    QTest::newRow("band top, transmitting") << 28000 << true << 560 << 0;
    // The window is on the channel, 26000 to 28000 kHz inclusive, in both directions.
    QTest::newRow("just below the band") << 25999 << false << -1 << 0;
    QTest::newRow("just above the band") << 28001 << false << -1 << 0;
    QTest::newRow("above the band, transmitting") << 28001 << true << -1 << 0;
    // 16500 is what the synthesizer is loaded with for 27200 receiving, but as a channel it is
    // below the band.
    QTest::newRow("synthesizer frequency is not the channel") << 16500 << false << -1 << 0;
    QTest::newRow("negative") << -27200 << false << -1 << 0;
}

void TestRadioLink::loads() {
    QFETCH(int, freq);
    QFETCH(bool, txOn);
    QFETCH(int, n);
    QFETCH(int, a);

    StationState station;
    station.TxOn = txOn;
    station.CurName = QStringLiteral("CH 19");
    // The latch is keyed beforehand, so a good load must replace it and a refused one must keep
    // it.
    station.PortLatch = 0x10; // keyed before the load
    LatchCheckingPort port(station);
    HookLog hooks(port);
    RadioLink link(station, port);
    link.setHooks(&hooks);

    link.LoadSynth(freq);

    // On refusal there is no port access at all, and the hooks still run, with '-ERROR- ' shown in
    // place of CurName.
    if (n < 0) {
        QVERIFY(port.accesses().empty());
        QCOMPARE(station.PortLatch, uint8_t{0x10});
        QCOMPARE(hooks.events, QStringList({QStringLiteral("timer off after 0"),
                                            QStringLiteral("show '-ERROR- ' after 0"),
                                            QStringLiteral("timer on after 0")}));
        return;
    }
    // DecodeLoad checks the five idle 0x01 bytes at each end and twenty five-byte bit groups,
    // lowest bit first, then splits the word into N (bits 0 to 11), A (bits 12 to 18) and the
    // closing bit 19.
    const std::optional<LoadedWord> word = DecodeLoad(port.writes());
    QVERIFY2(word.has_value(), "not a well-formed load");
    QCOMPARE(word->n, n);
    QCOMPARE(word->a, a);
    QCOMPARE(word->closing, 1);
    QCOMPARE(port.bypassed, 0);
    // The trailing idle bytes leave the latch at 0x01, so the load also releases the key.
    QCOMPARE(station.PortLatch, uint8_t{0x01});
    // The timer is stopped and the text shown before any byte is written, and the timer restarts
    // only after the 110th byte.
    QCOMPARE(hooks.events, QStringList({QStringLiteral("timer off after 0"),
                                        QStringLiteral("show 'CH 19' after 0"),
                                        QStringLiteral("timer on after 110")}));
}

void TestRadioLink::setTransmit_data() {
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("latchBefore");
    QTest::addColumn<int>("written");

    // Flag 1 writes 0x10 rather than adding to the latch, clearing the idle 0x01 bit; any other
    // flag writes 0x00.
    QTest::newRow("1 keys, clearing the idle frame bit") << 1 << 0x01 << 0x10;
    QTest::newRow("0 releases") << 0 << 0x10 << 0x00;
    QTest::newRow("2 releases") << 2 << 0x10 << 0x00;
    QTest::newRow("255 releases") << 255 << 0x10 << 0x00;
}

void TestRadioLink::setTransmit() {
    QFETCH(int, flag);
    QFETCH(int, latchBefore);
    QFETCH(int, written);

    StationState station;
    station.PortLatch = static_cast<uint8_t>(latchBefore);
    LatchCheckingPort port(station);
    RadioLink link(station, port);
    link.SetTransmit(static_cast<uint8_t>(flag));

    // Exactly one byte is written, and the latch holds it afterwards.
    QCOMPARE(port.writes(), std::vector<uint8_t>{static_cast<uint8_t>(written)});
    QCOMPARE(station.PortLatch, static_cast<uint8_t>(written));
    QCOMPARE(port.bypassed, 0);
}

void TestRadioLink::portBusy_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("busy");

    // The status byte is busy exactly when bit 7 is set.
    QTest::newRow("0x80") << 0x80 << 1;
    QTest::newRow("0xFF") << 0xFF << 1;
    QTest::newRow("0x7F") << 0x7F << 0;
    QTest::newRow("0x00") << 0x00 << 0;
}

void TestRadioLink::portBusy() {
    QFETCH(int, status);
    QFETCH(int, busy);

    StationState station;
    RecorderPort port;
    // The port returns the scripted byte to the single status read.
    port.scriptStatus({static_cast<uint8_t>(status)});
    RadioLink link(station, port);

    QCOMPARE(int(link.PortBusy()), busy);
    QCOMPARE(port.accesses().size(), std::size_t{1}); // one read, no write
    QCOMPARE(port.writes().size(), std::size_t{0});
}

// RadioLink must write without hooks set; the 30000 load falls outside the band and adds no bytes,
// leaving the 110 from 27200.
void TestRadioLink::loadsReachPortWithoutHooks() {
    StationState station;
    RecorderPort port;
    RadioLink link(station, port);
    link.LoadSynth(27200);
    link.LoadSynth(30000);
    QCOMPARE(port.writes().size(), std::size_t{110});
}

QTEST_GUILESS_MAIN(TestRadioLink)
#include "tst_radioLink.moc"
