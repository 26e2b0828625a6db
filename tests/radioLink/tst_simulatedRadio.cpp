// The simulated radio, driven by the real loader: it must follow every
// channel of the band, key and release, say what it does, report busy
// channels, and refuse words that are not whole.
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioLink/simulatedRadio.h"
#include "radioLink/stationState.h"

#include <QTest>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::ostringstream& out) {
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The bytes of one load of 27200 kHz while receiving.
std::vector<uint8_t> ReceiveLoadBytes() {
    StationState station;
    RecorderPort recorder;
    RadioLink link(station, recorder);
    link.LoadSynth(27200);
    return recorder.writes();
}

} // namespace

class TestSimulatedRadio : public QObject {
    Q_OBJECT

private slots:
    void followsEveryChannel_data();
    void followsEveryChannel();
    void reportsWhatItDoes();
    void refusesMalformedWords_data();
    void refusesMalformedWords();
    void busyChannels_data();
    void busyChannels();
};

void TestSimulatedRadio::followsEveryChannel_data() {
    QTest::addColumn<bool>("txOn");
    QTest::newRow("receiving") << false;
    QTest::newRow("transmitting") << true;
}

void TestSimulatedRadio::followsEveryChannel() {
    QFETCH(bool, txOn);

    StationState station;
    station.TxOn = txOn;
    std::ostringstream report;
    SimulatedRadio radio({}, report);
    RadioLink link(station, radio);

    for (int32_t channel = 26000; channel <= 28000; channel += 5) {
        link.LoadSynth(channel);
        const int32_t expected = txOn ? channel : channel - 10700;
        QVERIFY2(radio.synthesizerKhz() == expected, qPrintable(QString::number(channel)));
        if (txOn) {
            link.SetTransmit(1);
            QVERIFY(radio.keyed());
            const std::string said = "radio: transmitting " + std::to_string(channel) + " kHz";
            QCOMPARE(Lines(report).back(), said);
        } else {
            QVERIFY(!radio.keyed());
            const std::string said = "radio: receiving " + std::to_string(channel) + " kHz";
            QCOMPARE(Lines(report).back(), said);
        }
    }
    QCOMPARE(radio.refusedWords(), 0);
}

void TestSimulatedRadio::reportsWhatItDoes() {
    StationState station;
    std::ostringstream report;
    SimulatedRadio radio({}, report);
    RadioLink link(station, radio);

    link.SetTransmit(1); // keyed before any load
    link.SetTransmit(0);
    link.LoadSynth(27200);
    link.LoadSynth(27200); // the same again: nothing new to say
    link.LoadSynth(30000); // refused by the loader: the radio hears nothing
    // Push to talk on 27205, then back.
    station.TxOn = true;
    link.LoadSynth(27205);
    link.SetTransmit(1);
    station.TxOn = false;
    link.LoadSynth(27200);
    link.SetTransmit(0);

    const std::vector<std::string> expected = {
        "radio: transmitting, synthesizer not loaded yet",
        "radio: receiving, synthesizer not loaded yet",
        "radio: receiving 27200 kHz",
        // The transmit load is taken while the transmitter is still off, so
        // for a moment the receiver listens 10700 kHz above it.
        "radio: receiving 37905 kHz",
        "radio: transmitting 27205 kHz",
        "radio: receiving 37905 kHz", // the next load's first byte drops the key
        "radio: receiving 27200 kHz",
    };
    QCOMPARE(Lines(report), expected);
}

void TestSimulatedRadio::refusesMalformedWords_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("said");

    QTest::newRow("cut short") << "drop last bit"
                               << QByteArray("radio: word ignored: 19 bits clocked, a word has 20");
    QTest::newRow("cut after 13 bits")
        << "cut at 13" << QByteArray("radio: word ignored: 13 bits clocked, a word has 20");
    QTest::newRow("one bit too many")
        << "extra bit" << QByteArray("radio: word ignored: 21 bits clocked, a word has 20");
    QTest::newRow("closing bit 0")
        << "closing 0" << QByteArray("radio: word ignored: its closing bit is 0");
}

void TestSimulatedRadio::refusesMalformedWords() {
    QFETCH(QString, change);
    QFETCH(QByteArray, said);

    const std::vector<uint8_t> good = ReceiveLoadBytes();
    const std::vector<uint8_t> idle(5, 0x01);
    const std::vector<uint8_t> zeroBit = {0x04, 0x04, 0x06, 0x06, 0x04};
    std::vector<uint8_t> bits(good.begin() + 5, good.end() - 5);
    if (change == QLatin1String("drop last bit")) {
        bits.resize(19 * 5);
    } else if (change == QLatin1String("cut at 13")) {
        bits.resize(13 * 5);
    } else if (change == QLatin1String("extra bit")) {
        bits.insert(bits.begin(), zeroBit.begin(), zeroBit.end());
    } else {
        std::copy(zeroBit.begin(), zeroBit.end(), bits.end() - 5);
    }
    std::vector<uint8_t> bytes = idle;
    bytes.insert(bytes.end(), bits.begin(), bits.end());
    bytes.insert(bytes.end(), idle.begin(), idle.end());

    StationState station;
    std::ostringstream report;
    SimulatedRadio radio({}, report);
    RadioLink link(station, radio);
    link.LoadSynth(27500); // a good word first: a refused one must not move it
    for (const uint8_t byte : bytes) {
        radio.writeData(byte);
    }

    QCOMPARE(radio.synthesizerKhz(), std::optional<int32_t>(27500 - 10700));
    QCOMPARE(radio.refusedWords(), 1);
    QCOMPARE(Lines(report).back(), said.toStdString());

    link.LoadSynth(27200); // and the next whole word is taken again
    QCOMPARE(radio.synthesizerKhz(), std::optional<int32_t>(27200 - 10700));
}

void TestSimulatedRadio::busyChannels_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("status");

    QTest::newRow("listening on a busy channel") << 27205 << false << 0x80;
    QTest::newRow("the other busy channel") << 26965 << false << 0x80;
    QTest::newRow("a free channel next to it") << 27200 << false << 0x00;
    QTest::newRow("transmitting on a busy channel") << 27205 << true << 0x00;
}

void TestSimulatedRadio::busyChannels() {
    QFETCH(int, channel);
    QFETCH(bool, keyed);
    QFETCH(int, status);

    StationState station;
    std::ostringstream report;
    SimulatedRadio radio({26965, 27205}, report);
    RadioLink link(station, radio);
    QCOMPARE(radio.readStatus(), uint8_t{0x00}); // nothing heard before the first load

    link.LoadSynth(channel);
    if (keyed) { // keyed while its receiver would hear the channel
        link.SetTransmit(1);
    }
    QCOMPARE(int(radio.readStatus()), status);
    QCOMPARE(int(link.PortBusy()), status != 0 ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestSimulatedRadio)
#include "tst_simulatedRadio.moc"
