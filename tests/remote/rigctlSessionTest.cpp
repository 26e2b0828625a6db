// The protocol session on the real main window: each command's reply, what
// reached the port and what the display shows, as tables.
#include "remote/rigctlSession.h"
#include "app/mainWindowControl.h"
#include "support/stationFixture.h"

class RigctlSessionTest : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void quit_data();
    void quit();
    void capabilities();
};

namespace {

// The VFO on 27200 kHz after the first tick, or channel 3 clicked after it.
struct Remote {
    explicit Remote(const QString& start, uint8_t status) {
        station.recorder.setRestingStatus(status);
        station.tick();
        if (start == u"M3") {
            QTest::mouseClick(station.controls->channel(3), Qt::LeftButton);
        }
        station.log();
    }
    QByteArray run(const QStringList& lines) {
        QByteArray replies;
        for (const QString& line : lines) {
            replies += session.handleLine(line.toLatin1()).text;
        }
        return replies;
    }

    Station station;
    MainWindowControl control{*station.window, station.state, station.link};
    RigctlSession session{control};
};

} // namespace

void RigctlSessionTest::commands_data() {
    QTest::addColumn<QString>("start"); // "VFO" or "M3"
    QTest::addColumn<int>("status");    // what the status register reads
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("replies");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");

    // Tuning.
    QTest::newRow("F tunes the VFO, f reads it back")
        << "VFO" << 0 << QStringList{"F 27205000", "f"} << QByteArray("RPRT 0\n27205000\n")
        << QStringList{"rx 27205"} << "27205";
    QTest::newRow("F as Hamlib sends it, with a fraction")
        << "VFO" << 0 << QStringList{"F 27300000.000000"} << QByteArray("RPRT 0\n")
        << QStringList{"rx 27300"} << "27300";
    QTest::newRow("F off the 5 kHz raster takes the step below")
        << "VFO" << 0 << QStringList{"F 27209999", "f"} << QByteArray("RPRT 0\n27205000\n")
        << QStringList{"rx 27205"} << "27205";
    QTest::newRow("F on the frequency already set loads nothing")
        << "VFO" << 0 << QStringList{"F 27200000"} << QByteArray("RPRT 0\n") << QStringList{}
        << "27200";
    QTest::newRow("long forms") << "VFO" << 0 << QStringList{"\\set_freq 27450000", "\\get_freq"}
                                << QByteArray("RPRT 0\n27450000\n") << QStringList{"rx 27450"}
                                << "27450";
    QTest::newRow("F outside the VFO band limits changes nothing")
        << "VFO" << 0 << QStringList{"F 26995000", "F 27455000", "f"}
        << QByteArray("RPRT -1\nRPRT -1\n27200000\n") << QStringList{} << "27200";
    QTest::newRow("F without a frequency")
        << "VFO" << 0 << QStringList{"F", "F abc", "F nan", "F inf", "F -27200000", "F 1 2"}
        << QByteArray("RPRT -1\n").repeated(6) << QStringList{} << "27200";
    QTest::newRow("F in memory mode returns to the VFO first")
        << "M3" << 0 << QStringList{"F 27300000", "v"} << QByteArray("RPRT 0\nVFOA\n")
        << QStringList{"rx 27200", "rx 27300"} << "27300";
    QTest::newRow("F refused in memory mode stays there")
        << "M3" << 0 << QStringList{"F 28000000", "v"} << QByteArray("RPRT -1\nMEM\n")
        << QStringList{} << "CH3";

    // Push-to-talk.
    QTest::newRow("T 1 keys on the transmit frequency until T 0")
        << "M3" << 0 << QStringList{"T 1", "t", "f", "T 0", "t", "f"}
        << QByteArray("RPRT 0\n1\n27130000\nRPRT 0\n0\n27030000\n")
        << QStringList{"tx 27130", "port 0x10", "rx 27030", "port 0x00"} << "CH3";
    QTest::newRow("T 2 and T 3 key for data")
        << "VFO" << 0 << QStringList{"T 2", "T 3", "\\get_ptt"} << QByteArray("RPRT 0\nRPRT 0\n1\n")
        << QStringList{"tx 27200", "port 0x10", "tx 27200", "port 0x10"} << "27200";
    QTest::newRow("T with no key value")
        << "VFO" << 0 << QStringList{"T", "T 4", "T -1", "T on"}
        << QByteArray("RPRT -1\n").repeated(4) << QStringList{} << "27200";

    // The busy line.
    QTest::newRow("\\get_dcd on a busy channel") << "VFO" << 0x80 << QStringList{"\\get_dcd"}
                                                 << QByteArray("1\n") << QStringList{} << "27200";
    QTest::newRow("\\get_dcd on a free channel") << "VFO" << 0x7f << QStringList{"\\get_dcd"}
                                                 << QByteArray("0\n") << QStringList{} << "27200";

    // Modes and channels: clicking M1 from the VFO selects channel 8 on the
    // way, as the operator's click does.
    QTest::newRow("V MEM from the VFO: the first channel until one was used")
        << "VFO" << 0 << QStringList{"V MEM", "v", "e"} << QByteArray("RPRT 0\nMEM\n1\n")
        << QStringList{"rx 27080", "rx 27010"} << "CH1";
    QTest::newRow("V VFOA and back to the channel last used")
        << "M3" << 0 << QStringList{"V VFOA", "v", "e", "V MEM", "e"}
        << QByteArray("RPRT 0\nVFOA\n3\nRPRT 0\n3\n")
        << QStringList{"rx 27200", "rx 27080", "rx 27030"} << "CH3";
    QTest::newRow("V in the mode already set loads nothing")
        << "M3" << 0 << QStringList{"V MEM", "V currVFO"} << QByteArray("RPRT 0\nRPRT 0\n")
        << QStringList{} << "CH3";
    QTest::newRow("no mode change while transmitting")
        << "M3" << 0 << QStringList{"T 1", "V VFOA", "V VFOB", "V MEM", "v", "f"}
        << QByteArray("RPRT 0\nRPRT -9\nRPRT -9\nRPRT 0\nMEM\n27130000\n")
        << QStringList{"tx 27130", "port 0x10"} << "CH3";
    QTest::newRow("VFOB is the one VFO")
        << "M3" << 0 << QStringList{"V VFOB", "v"} << QByteArray("RPRT 0\nVFOA\n")
        << QStringList{"rx 27200"} << "27200";
    QTest::newRow("V with no such VFO")
        << "VFO" << 0 << QStringList{"V Sub", "V", "\\set_vfo"}
        << QByteArray("RPRT -1\n").repeated(3) << QStringList{} << "27200";
    QTest::newRow("E selects a channel as its button does")
        << "VFO" << 0 << QStringList{"E 3", "e", "\\get_mem", "v"}
        << QByteArray("RPRT 0\n3\n3\nMEM\n") << QStringList{"rx 27080", "rx 27030"} << "CH3";
    QTest::newRow("E in memory mode")
        << "M3" << 0 << QStringList{"\\set_mem 5", "e"} << QByteArray("RPRT 0\n5\n")
        << QStringList{"rx 27050"} << "CH5";
    QTest::newRow("E with no such channel")
        << "M3" << 0 << QStringList{"E 0", "E 9", "E x", "E"} << QByteArray("RPRT -1\n").repeated(4)
        << QStringList{} << "CH3";

    // What the radio does not have, and the fixed answers.
    QTest::newRow("no mode control")
        << "VFO" << 0 << QStringList{"m", "M AM 0", "\\set_mode FM 15000", "\\get_mode"}
        << QByteArray("RPRT -11\n").repeated(4) << QStringList{} << "27200";
    QTest::newRow("no split, VFO check off, power on")
        << "M3" << 0 << QStringList{"s", "\\chk_vfo", "\\get_powerstat"}
        << QByteArray("0\nMEM\n0\n1\n") << QStringList{} << "CH3";
    QTest::newRow("unknown commands")
        << "VFO" << 0 << QStringList{"x", "fx", "\\get_level", "\\", "+xyz", "L AF 0.5"}
        << QByteArray("RPRT -11\n").repeated(6) << QStringList{} << "27200";
    QTest::newRow("blank lines get no answer, a carriage return is allowed")
        << "VFO" << 0 << QStringList{"", "   ", "f\r", "  F  27205000  "}
        << QByteArray("27200000\nRPRT 0\n") << QStringList{"rx 27205"} << "27205";

    // The extended response form.
    QTest::newRow("extended form")
        << "VFO" << 0x80
        << QStringList{"+F 27205000", "+f",         "+\\get_dcd",      "+t", "+v", "+e", "+s", "+m",
                       "+E 9",        "+\\chk_vfo", "+\\get_powerstat"}
        << QByteArray("set_freq: 27205000\nRPRT 0\n"
                      "get_freq:\nFrequency: 27205000\nRPRT 0\n"
                      "get_dcd:\nDCD: 1\nRPRT 0\n"
                      "get_ptt:\nPTT: 0\nRPRT 0\n"
                      "get_vfo:\nVFO: VFOA\nRPRT 0\n"
                      "get_mem:\nMemory#: 1\nRPRT 0\n"
                      "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"
                      "get_mode:\nRPRT -11\n"
                      "set_mem: 9\nRPRT -1\n"
                      "ChkVFO: 0\n"
                      "get_powerstat:\nPower Status: 1\nRPRT 0\n")
        << QStringList{"rx 27205"} << "27205";
}

void RigctlSessionTest::commands() {
    QFETCH(QString, start);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    Remote remote(start, static_cast<uint8_t>(status));
    QTEST(remote.run(lines), "replies");
    QTEST(remote.station.log(), "log");
    QTEST(remote.station.controls->frequencyDisplay->text(), "display");
}

void RigctlSessionTest::quit_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("q") << "q";
    QTest::newRow("Q") << "Q";
    QTest::newRow("extended") << "+q";
}

void RigctlSessionTest::quit() {
    QFETCH(QString, line);
    Remote remote("VFO", 0);
    const RigctlSession::Reply reply = remote.session.handleLine(line.toLatin1());
    QCOMPARE(reply.text, QByteArray("RPRT 0\n"));
    QVERIFY(reply.close);
    QVERIFY(!remote.session.handleLine("f").close);
}

// Hamlib's client reads the block line by line into 96-byte buffers, in a
// fixed order, and stops at "done".
void RigctlSessionTest::capabilities() {
    Remote remote("VFO", 0);
    const QByteArray block = remote.session.handleLine("\\dump_state").text;
    const QList<QByteArray> lines = block.split('\n');
    QCOMPARE(lines.last(), QByteArray()); // ends with a line feed
    QCOMPARE(lines.at(lines.size() - 2), QByteArray("done"));
    for (const QByteArray& line : lines) {
        QVERIFY2(line.size() < 95, line.constData());
    }
    QCOMPARE(lines.at(0), QByteArray("1")); // protocol version
    const QByteArray band = "26000000.000000 28000000.000000 0x1 -1 -1 0x10000001 0x1";
    QCOMPARE(lines.at(3), band); // receive range, then its end
    QCOMPARE(lines.at(4), QByteArray("0 0 0 0 0 0 0"));
    QCOMPARE(lines.at(5), band);                   // transmit range
    QCOMPARE(lines.at(7), QByteArray("0x1 5000")); // the 5 kHz step
    QVERIFY(lines.contains("ptt_type=0x1"));       // push-to-talk by command

    const QByteArray extended = remote.session.handleLine("+\\dump_state").text;
    QCOMPARE(extended, "dump_state:\n" + block + "RPRT 0\n");
    QCOMPARE(remote.station.log(), QStringList{});
}

QTEST_MAIN(RigctlSessionTest)
#include "rigctlSessionTest.moc"
