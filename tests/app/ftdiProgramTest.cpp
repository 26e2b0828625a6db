// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, the real libftdi1 and libusb on emulated FTDI adapters
// (emulatedFtdi, with the simulated radio behind the pins): the same
// operator actions give the same answers and the same pin states as the
// simulated radio, a load is one USB transfer, the adapter is claimed at
// start and given back at the end, every way an adapter cannot be had is
// told with its cause and cure, an adapter unplugged while running is said
// once and asked nothing any more, and the wiring check raises the pins it
// names.
#include "support/emulatedFtdiLog.h"
#include "support/programRun.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <numeric>

namespace {

using namespace programRun;

// The program with emulated FTDI adapters plugged in.
const QString ftdiHost = QStringLiteral(ZELVAR_EMULATED_FTDI);

EmulatedFtdiLog adapterLog(const ProgramRun& run) {
    return EmulatedFtdiLog(run.logPath());
}

} // namespace

class FtdiProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAnswersAndPinsAsTheSimulatedRadio_data();
    void sameAnswersAndPinsAsTheSimulatedRadio();
    void adapterThatCannotBeHad_data();
    void adapterThatCannotBeHad();
    void unpluggedWhileRunning_data();
    void unpluggedWhileRunning();
    void wiringCheck_data();
    void wiringCheck();

private:
    QTemporaryDir folder_;
    // The simulated radio's run of the operator's session: its answers and
    // its trace.
    QStringList simAnswers_;
    QString simTrace_;
};

void FtdiProgramTest::initTestCase() {
    useShortTmpdir();
    QVERIFY(folder_.isValid());
    simTrace_ = folder_.filePath(QStringLiteral("sim.log"));
    simAnswers_ = simulatedSession(folder_.path(), simTrace_);
    QVERIFY(!simAnswers_.isEmpty());
}

void FtdiProgramTest::sameAnswersAndPinsAsTheSimulatedRadio_data() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("driving"); // what the program says it drives
    QTest::addColumn<QString>("node");    // the adapter's usbfs node

    const QString first = QStringLiteral("FTDI FT232R adapter A50285BI (USB bus 1 device 2)");
    QTest::newRow("--port=ftdi") << QStringList{} << "ftdi" << first << "/dev/bus/usb/001/002";
    QTest::newRow("--port=ftdi:SERIAL, the second of two adapters")
        << QStringList{"--adapter", "ft232h:FT4SK8Q2", "--adapter", "A50285BI"} << "ftdi:A50285BI"
        << "FTDI FT232R adapter A50285BI (USB bus 1 device 3)"
        << "/dev/bus/usb/001/003";
    QTest::newRow("held by ftdi_sio, which lets go")
        << QStringList{"--kernel-driver", "ftdi_sio"} << "ftdi" << first << "/dev/bus/usb/001/002";
}

void FtdiProgramTest::sameAnswersAndPinsAsTheSimulatedRadio() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QString, port);
    QFETCH(QString, driving);
    QFETCH(QString, node);

    QTemporaryDir folder;
    const uint16_t tcpPort = freePort();
    // Traced too: the trace wraps this link as any other.
    const QString linkTrace = folder.filePath(QStringLiteral("link.log"));
    ProgramRun run(folder.path(), ftdiHost, hostOptions + QStringList{sessionBusy},
                   {QStringLiteral("--port=") + port, QStringLiteral("--trace=") + linkTrace,
                    QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    const QStringList answers = sessionOn(run, tcpPort);
    QVERIFY2(!answers.isEmpty(), qPrintable(run.errors()));

    QVERIFY2(run.errors().contains(QStringLiteral("zelvar: driving ") + driving +
                                   QStringLiteral(" in bit-bang mode")),
             qPrintable(run.errors()));
    // The busy line comes through D7.
    const EmulatedFtdiLog log = adapterLog(run);
    checkSameAsSimulated(answers, simAnswers_, log.writes(), log.reads(), simTrace_);
    if (QTest::currentTestFailed()) {
        return;
    }

    // A load is one transfer of its 110 bytes, a key or a release one of
    // its byte.
    const std::vector<int> transfers = log.transfers();
    QVERIFY2(std::all_of(transfers.begin(), transfers.end(),
                         [](int size) { return size == 110 || size == 1; }),
             qPrintable(log.events.join('\n')));
    QVERIFY(std::count(transfers.begin(), transfers.end(), 110) >= 3);
    QVERIFY(log.count(QStringLiteral("bulk-out 1 pins 10 = 0")) >= 1);
    QCOMPARE(std::accumulate(transfers.begin(), transfers.end(), std::size_t{0}),
             log.writes().size());
    QCOMPARE(hex(traceBytes(linkTrace, 'W')), hex(log.writes()));

    // The adapter was the program's from start to end: claimed once, in
    // bit-bang mode with D0..D4 out before the first write; given back once
    // after the last one, the key held low, the bit mode reset, the
    // interface released, the device closed, in that order.
    const int session = log.claimingClient();
    QVERIFY2(session != 0, qPrintable(log.events.join('\n')));
    const QStringList events = log.clientEvents(session);
    QCOMPARE(events.first(), QStringLiteral("open ") + node);
    QCOMPARE(events.count(QStringLiteral("CLAIMINTERFACE 0 = 0")), 1);
    const qsizetype bitBang =
        events.indexOf(QStringLiteral("control SIO_SET_BITMODE 0x1f bitbang = 0"));
    const auto firstWrite = std::find_if(events.begin(), events.end(), [](const QString& event) {
        return event.startsWith(QStringLiteral("bulk-out"));
    });
    QVERIFY(bitBang >= 0 && bitBang < firstWrite - events.begin());
    QVERIFY(
        events.contains(QStringLiteral("control SIO_SET_BAUDRATE 62500 baud (0x0030 0x0000) = 0")));
    const QStringList ending = events.mid(events.size() - 4);
    QCOMPARE(ending,
             (QStringList{QStringLiteral("control SIO_SET_MODEM_CTRL 0x01 0x01 = 0"),
                          QStringLiteral("control SIO_SET_BITMODE 0x00 reset = 0"),
                          QStringLiteral("RELEASEINTERFACE 0 = 0"), QStringLiteral("close")}));
    QCOMPARE(log.count(QStringLiteral("SIO_SET_BITMODE 0x00 reset")), 1);
    // No other client wrote, and the kernel driver was asked to go first.
    QCOMPARE(log.count(QStringLiteral("bulk-out")),
             events.filter(QStringLiteral("bulk-out")).size());
    if (hostOptions.contains(QStringLiteral("--kernel-driver"))) {
        QVERIFY(events.indexOf(QStringLiteral("DISCONNECT 0 ftdi_sio = 0")) <
                events.indexOf(QStringLiteral("CLAIMINTERFACE 0 = 0")));
    }
    QCOMPARE(log.count(QStringLiteral("exit 0")), 1);
}

void FtdiProgramTest::adapterThatCannotBeHad_data() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("says");

    // One message in two literals, for the line's length.
    const QStringList permission = {
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "cannot open FTDI FT232R adapter A50285BI (USB bus 1 device 2): permission denied on "
        "/dev/bus/usb/001/002",
        "group plugdev", "sudo usermod -aG plugdev $USER", "plug it in again",
        "PORT ACCESS in man zelvar"};
    QTest::newRow("no adapter") << QStringList{"--no-adapter"} << "ftdi"
                                << QStringList{"no FTDI adapter found: no USB device with FTDI's "
                                               "vendor id 0403 is plugged in",
                                               "Plug in an FT232R (0403:6001), FT232H "
                                               "(0403:6014) or FT2232 (0403:6010) adapter"};
    QTest::newRow("an adapter of another serial number")
        << QStringList{"--adapter", "B0000001"} << "ftdi:A50285BI"
        << QStringList{"no FTDI adapter with the serial number A50285BI: the FTDI adapters here "
                       "are FTDI FT232R adapter B0000001 (USB bus 1 device 2)",
                       "--port=ftdi:SERIAL"};
    QTest::newRow("an FTDI chip this link does not drive")
        << QStringList{"--adapter", "ft-x:DK0AB1C2"} << "ftdi"
        << QStringList{"no FTDI adapter that this program drives: FTDI FT-X adapter DK0AB1C2 "
                       "(USB bus 1 device 2) is here"};
    QTest::newRow("not permitted") << QStringList{"--open-error", "EACCES"} << "ftdi" << permission;
    QTest::newRow("not permitted, by serial number")
        << QStringList{"--open-error", "EACCES"} << "ftdi:A50285BI" << permission;
    QTest::newRow("not permitted once listed")
        << QStringList{"--open-error", "EACCES@2"} << "ftdi" << permission;
    QTest::newRow("held by ftdi_sio, which refuses to go")
        << QStringList{"--kernel-driver", "ftdi_sio", "--detach-error", "EPERM"} << "ftdi"
        << QStringList{"cannot claim FTDI FT232R adapter A50285BI (USB bus 1 device 2): the "
                       "kernel's driver ftdi_sio holds it",
                       "could not be detached from it (Operation not permitted)",
                       "echo -n 1-1:1.0 | sudo tee /sys/bus/usb/drivers/ftdi_sio/unbind",
                       "sudo modprobe -r ftdi_sio"};
    QTest::newRow("held by another program")
        << QStringList{"--claim-error", "EBUSY"} << "ftdi"
        << QStringList{"cannot claim FTDI FT232R adapter A50285BI (USB bus 1 device 2): another "
                       "program holds the adapter (Device or resource busy). End it"};
    QTest::newRow("no serial number after the colon")
        << QStringList{} << "ftdi:" << QStringList{"--port=ftdi: names no adapter"};
}

void FtdiProgramTest::adapterThatCannotBeHad() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QString, port);
    QFETCH(QStringList, says);

    QTemporaryDir folder;
    ProgramRun run(folder.path(), ftdiHost, hostOptions, {QStringLiteral("--port=") + port});
    QCOMPARE(run.finish(), 2);
    const QString errors = run.errors();
    for (const QString& part : says) {
        QVERIFY2(errors.contains(part), qPrintable(errors));
    }
    QVERIFY2(!errors.contains(QStringLiteral("zelvar: driving")), qPrintable(errors));
    // Nothing reached the pins, and nothing was left claimed.
    const EmulatedFtdiLog log = adapterLog(run);
    QVERIFY2(log.writes().empty(), qPrintable(log.events.join('\n')));
    QCOMPARE(log.count(QStringLiteral("SIO_SET_BITMODE 0x1f")), 0);
    QCOMPARE(log.count(QStringLiteral("(still claimed)")), 0);
}

void FtdiProgramTest::unpluggedWhileRunning_data() {
    addLossColumns();

    QTest::newRow("unplugged while receiving")
        << QStringList{} << QByteArray("unplug") << false << QString()
        << "unable to read from FTDI FT232R adapter A50285BI (USB bus 1 device 2): No such device";
    QTest::newRow("failing while receiving")
        << QStringList{} << QByteArray("transfer-error EIO") << false << QString()
        << "unable to read from FTDI FT232R adapter A50285BI (USB bus 1 device 2): Input/output "
           "error";
    QTest::newRow("unplugged while keyed, found by a busy query")
        << QStringList{} << QByteArray("unplug") << true << QStringLiteral("\\get_dcd")
        << "unable to read from FTDI FT232R adapter A50285BI (USB bus 1 device 2): No such device";
    QTest::newRow("unplugged while keyed, found by the release")
        << QStringList{} << QByteArray("unplug") << true << QStringLiteral("T 0")
        << "unable to write to FTDI FT232R adapter A50285BI (USB bus 1 device 2): No such device";
}

void FtdiProgramTest::unpluggedWhileRunning() {
    // Unlike the parallel port's, the adapter's writes say when they fail:
    // either finder meets the loss.
    Loss loss = currentLoss();
    loss.host = ftdiHost;
    loss.portOption = QStringLiteral("--port=ftdi");
    loss.keyWritten = QStringLiteral("bulk-out 1 pins 10 = 0");
    loss.busyReads = [](const QString& log) {
        return EmulatedFtdiLog(log).count(QStringLiteral("SIO_READ_PINS"));
    };
    checkLostWhileRunning(loss);
}

void FtdiProgramTest::wiringCheck_data() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("lines"); // the pin states before the busy line is watched
    QTest::addColumn<QStringList>("says");

    const QStringList ft232r = {
        "Wiring check on FTDI FT232R adapter A50285BI (USB bus 1 device 2) in bit-bang mode.",
        "Measure each pin against GND",
        "All data lines low: TXD, RXD, RTS, CTS and DTR (D0 to D4) read low."};
    QTest::newRow("an FT232R") << QStringList{} << "--line-test" << QByteArray()
                               << "00 01 00 02 00 04 00"
                               << ft232r +
                                      QStringList{"frame (D0): TXD high for 2 s, RXD and RTS low",
                                                  "clock (D1): RXD high for 2 s, TXD and RTS low",
                                                  "data (D2): RTS high for 2 s, TXD and RXD low"};
    QTest::newRow("an FT232R, the transmit key confirmed")
        << QStringList{} << "--line-test=key" << QByteArray("yes\n") << "00 01 00 02 00 04 00 10 00"
        << ft232r + QStringList{"raises the transmit key (DTR)",
                                "frame (D0): TXD high for 2 s, RXD, RTS and DTR low",
                                "transmit key (D4): DTR high for 2 s, TXD, RXD and RTS low"};
    QTest::newRow("an FT232H") << QStringList{"--adapter", "ft232h:FT4SK8Q2"} << "--line-test"
                               << QByteArray() << "00 01 00 02 00 04 00"
                               << QStringList{"FTDI FT232H adapter FT4SK8Q2",
                                              "frame (D0): AD0 high for 2 s, AD1 and AD2 low"};
}

void FtdiProgramTest::wiringCheck() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QString, option);
    QFETCH(QByteArray, answer);
    QFETCH(QString, lines);
    QFETCH(QStringList, says);

    QTemporaryDir folder;
    const QString commands = commandFifo(folder.path());
    QVERIFY(!commands.isEmpty());
    // No display: the check needs none.
    ProgramRun run(folder.path(), ftdiHost,
                   hostOptions + QStringList{QStringLiteral("--commands"), commands},
                   {option, QStringLiteral("--port=ftdi")}, ProgramRun::None);
    QVERIFY(run.process().waitForStarted());
    run.process().write(answer);
    run.process().closeWriteChannel();
    const QString busyPin = hostOptions.isEmpty() ? QStringLiteral("RI") : QStringLiteral("AD7");
    QVERIFY2(run.waitForOutput(QStringLiteral("busy (D7): %1 high: the radio says the channel "
                                              "is free")
                                   .arg(busyPin)),
             qPrintable(run.output() + run.errors()));
    QCOMPARE(hex(adapterLog(run).writes()), lines);
    for (const QString& part : says) {
        QVERIFY2(run.output().contains(part), qPrintable(run.output()));
    }
    // Each state is a transfer of its own.
    const std::vector<int> transfers = adapterLog(run).transfers();
    QCOMPARE(std::count(transfers.begin(), transfers.end(), 1),
             static_cast<std::ptrdiff_t>(transfers.size()));

    // The radio pulls D7 low: busy, said as the pin's level.
    QVERIFY(sendCommand(commands, "status 0x80"));
    QVERIFY2(run.waitForOutput(QStringLiteral("busy (D7): %1 low: the radio says the channel is "
                                              "busy")
                                   .arg(busyPin)),
             qPrintable(run.output()));
    QVERIFY(sendCommand(commands, "radio"));
    QTRY_COMPARE_WITH_TIMEOUT(run.output().count(busyPin + QStringLiteral(" high")), 2, 30000);

    QCOMPARE(run.stop(SIGINT), 0);
    QVERIFY(run.output().endsWith(QStringLiteral("Stopped: all data lines low.\n")));
    const EmulatedFtdiLog log = adapterLog(run);
    QCOMPARE(log.writes().back(), uint8_t(0x00));
    const QStringList events = log.clientEvents(log.claimingClient());
    QCOMPARE(events.count(QStringLiteral("CLAIMINTERFACE 0 = 0")), 1);
    QCOMPARE(events.count(QStringLiteral("control SIO_SET_BITMODE 0x00 reset = 0")), 1);
    QCOMPARE(events.count(QStringLiteral("RELEASEINTERFACE 0 = 0")), 1);
    QCOMPARE(events.last(), QStringLiteral("close"));
}

QTEST_GUILESS_MAIN(FtdiProgramTest)
#include "ftdiProgramTest.moc"
