// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated radio, driven by the real loader: it must follow every
// channel of the band, key and release, say what it does, report busy
// channels, and refuse words that are not whole.
#include "ports/simulatedRadio.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "support/recorderPort.h"
#include "support/reportLines.h"

#include <QTest>
#include <algorithm>
#include <sstream>

namespace {

// How many times the radio said it ignored a word.
long ignoredWords(const std::ostringstream& report) {
    const std::vector<std::string> said = reportLines(report);
    return std::count_if(said.begin(), said.end(), [](const std::string& line) {
        return line.find("word ignored") != std::string::npos;
    });
}

// The bytes of one load of 27200 kHz while receiving.
std::vector<uint8_t> receiveLoadBytes() {
    StationState station;
    RecorderPort recorder;
    RadioLink link(station, recorder);
    link.loadSynthesizer(27200);
    return recorder.writes();
}

} // namespace

class SimulatedRadioTest : public QObject {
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

void SimulatedRadioTest::followsEveryChannel_data() {
    QTest::addColumn<bool>("txOn");
    QTest::newRow("receiving") << false;
    QTest::newRow("transmitting") << true;
}

void SimulatedRadioTest::followsEveryChannel() {
    QFETCH(bool, txOn);

    StationState station;
    station.transmitting = txOn;
    std::ostringstream report;
    SimulatedRadio radio({}, report);
    RadioLink link(station, radio);

    for (int32_t channel = 26000; channel <= 28000; channel += 5) {
        link.loadSynthesizer(channel);
        if (txOn) {
            link.setTransmit(1);
            const std::string said = "radio: transmitting " + std::to_string(channel) + " kHz";
            QCOMPARE(reportLines(report).back(), said);
        } else {
            const std::string said = "radio: receiving " + std::to_string(channel) + " kHz";
            QCOMPARE(reportLines(report).back(), said);
        }
    }
    QCOMPARE(ignoredWords(report), 0L);
}

void SimulatedRadioTest::reportsWhatItDoes() {
    StationState station;
    std::ostringstream report;
    SimulatedRadio radio({}, report);
    RadioLink link(station, radio);

    link.setTransmit(1); // keyed before any load
    link.setTransmit(0);
    link.loadSynthesizer(27200);
    link.loadSynthesizer(27200); // the same again: nothing new to say
    link.loadSynthesizer(30000); // refused by the loader: the radio hears nothing
    // Push to talk on 27205, then back.
    station.transmitting = true;
    link.loadSynthesizer(27205);
    link.setTransmit(1);
    station.transmitting = false;
    link.loadSynthesizer(27200);
    link.setTransmit(0);

    // The transmit load is taken while the transmitter is still off, so for
    // a moment the receiver listens 10700 kHz above it: said as such.
    const std::string transmitWordReceived =
        "radio: receiving 37905 kHz (the transmit word for 27205 kHz, with the key low: so for a "
        "moment before and after every transmission)";
    const std::vector<std::string> expected = {
        "radio: transmitting, synthesizer not loaded yet",
        "radio: receiving, synthesizer not loaded yet",
        "radio: receiving 27200 kHz",
        transmitWordReceived,
        "radio: transmitting 27205 kHz",
        // The next load's first byte drops the key.
        transmitWordReceived,
        "radio: receiving 27200 kHz",
    };
    QCOMPARE(reportLines(report), expected);
}

void SimulatedRadioTest::refusesMalformedWords_data() {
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

void SimulatedRadioTest::refusesMalformedWords() {
    QFETCH(QString, change);
    QFETCH(QByteArray, said);

    const std::vector<uint8_t> good = receiveLoadBytes();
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
    link.loadSynthesizer(27500); // a good word first: a refused one must not move it
    for (const uint8_t byte : bytes) {
        radio.writeData(byte);
    }

    // Said once, and nothing since: the synthesizer stays where it was.
    QCOMPARE(ignoredWords(report), 1L);
    QCOMPARE(reportLines(report).back(), said.toStdString());

    link.loadSynthesizer(27200); // and the next whole word is taken again
    QCOMPARE(reportLines(report).back(), std::string("radio: receiving 27200 kHz"));
}

void SimulatedRadioTest::busyChannels_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("status");

    QTest::newRow("listening on a busy channel") << 27205 << false << 0x80;
    QTest::newRow("the other busy channel") << 26965 << false << 0x80;
    QTest::newRow("a free channel next to it") << 27200 << false << 0x00;
    QTest::newRow("transmitting on a busy channel") << 27205 << true << 0x00;
}

void SimulatedRadioTest::busyChannels() {
    QFETCH(int, channel);
    QFETCH(bool, keyed);
    QFETCH(int, status);

    StationState station;
    std::ostringstream report;
    SimulatedRadio radio({26965, 27205}, report);
    RadioLink link(station, radio);
    QCOMPARE(radio.readStatus(), uint8_t{0x00}); // nothing heard before the first load

    link.loadSynthesizer(channel);
    if (keyed) { // keyed while its receiver would hear the channel
        link.setTransmit(1);
    }
    QCOMPARE(int(radio.readStatus()), status);
    QCOMPARE(int(link.busy()), status != 0 ? 1 : 0);
}

QTEST_GUILESS_MAIN(SimulatedRadioTest)
#include "simulatedRadioTest.moc"
