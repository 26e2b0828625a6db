// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the real libieee1284 on an emulated kernel parallel
// port (emulatedParport, with the simulated radio behind it): the same
// operator actions give the same bytes as on the simulated radio, the port
// is held alone from start to end, every way a port cannot be had is told
// with its cause and cure, a port lost while running is said once and
// claimed for nothing any more, and the wiring check raises what it says.
#include "support/emulatedParportLog.h"
#include "support/programRun.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace programRun;

// The program on the emulated parallel port.
const QString parportHost = QStringLiteral(ZELVAR_EMULATED_PARPORT);

EmulatedParportLog portLog(const ProgramRun& run) {
    return EmulatedParportLog(run.logPath());
}

} // namespace

class ParallelPortProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameBytesAsTheSimulatedRadio_data();
    void sameBytesAsTheSimulatedRadio();
    void portThatCannotBeHad_data();
    void portThatCannotBeHad();
    void portLostWhileRunning_data();
    void portLostWhileRunning();
    void wiringCheck_data();
    void wiringCheck();

private:
    QTemporaryDir folder_;
};

void ParallelPortProgramTest::initTestCase() {
    useShortTmpdir();
    QVERIFY(folder_.isValid());
}

void ParallelPortProgramTest::sameBytesAsTheSimulatedRadio_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("--port=auto") << QStringLiteral("auto");
    QTest::newRow("--port=parport0") << QStringLiteral("parport0");
}

void ParallelPortProgramTest::sameBytesAsTheSimulatedRadio() {
    QFETCH(QString, port);

    // The simulated radio, traced.
    QTemporaryDir simFolder;
    const QString trace = simFolder.filePath(QStringLiteral("run.log"));
    const QStringList simAnswers = simulatedSession(simFolder.path(), trace);
    QVERIFY(!simAnswers.isEmpty());

    // The same on the emulated port, the same radio behind it.
    QTemporaryDir folder;
    const uint16_t tcpPort = freePort();
    ProgramRun run(
        folder.path(), parportHost, {sessionBusy},
        {QStringLiteral("--port=") + port, QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    const QStringList answers = sessionOn(run, tcpPort);
    QVERIFY2(!answers.isEmpty(), qPrintable(run.errors()));

    QVERIFY2(run.errors().contains(
                 QStringLiteral("zelvar: driving parallel port parport0 at 0x378 (/dev/parport0)")),
             qPrintable(run.errors()));
    const EmulatedParportLog log = portLog(run);
    checkSameAsSimulated(answers, simAnswers, log.writes(), log.reads(), trace);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The port was the program's alone, claimed once at start and released
    // once at the end, after the last write.
    const int session = log.exclusiveClient();
    QVERIFY2(session != 0, qPrintable(log.events.join('\n')));
    const QStringList events = log.clientEvents(session);
    QCOMPARE(events.count(QStringLiteral("PPCLAIM = 0")), 1);
    QCOMPARE(events.count(QStringLiteral("PPRELEASE = 0")), 1);
    QCOMPARE(events.last(), QStringLiteral("close"));
    qsizetype firstWrite = -1;
    qsizetype lastWrite = -1;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].startsWith(QStringLiteral("PPWDATA"))) {
            firstWrite = firstWrite < 0 ? i : firstWrite;
            lastWrite = i;
        }
    }
    QVERIFY(events.indexOf(QStringLiteral("PPCLAIM = 0")) < firstWrite);
    QVERIFY(events.indexOf(QStringLiteral("PPRELEASE = 0")) > lastWrite);
    // No other client wrote.
    QCOMPARE(log.count(QStringLiteral("PPWDATA")), events.filter(QStringLiteral("PPWDATA")).size());
    QVERIFY(log.count(QStringLiteral("exit 0")) == 1);
}

void ParallelPortProgramTest::portThatCannotBeHad_data() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("status"); // 0: it runs (on the simulated radio) until stopped
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("saysNot");

    const QStringList lpCure = {"cannot open parport0 (/dev/parport0): permission denied",
                                "sudo usermod -aG lp $USER", "log out and in again",
                                "PORT ACCESS in man zelvar"};
    const QStringList noSimulation = {"simulated radio", "direct I/O", "root rights"};
    QTest::newRow("not permitted, auto")
        << QStringList{"--open-error", "EACCES"} << "auto" << 2 << lpCure << noSimulation;
    QTest::newRow("not permitted, by name")
        << QStringList{"--open-error", "EACCES"} << "parport0" << 2 << lpCure << noSimulation;
    QTest::newRow("not permitted once libieee1284 has looked")
        << QStringList{"--open-error", "EACCES@2"} << "auto" << 2 << lpCure << noSimulation;
    QTest::newRow("not permitted, with /dev/port to fall back on")
        << QStringList{"--open-error", "EACCES", "--dev-port"} << "auto" << 2 << lpCure
        << noSimulation;
    QTest::newRow("no port behind the device file")
        << QStringList{"--open-error", "ENXIO"} << "parport0" << 2
        << QStringList{"cannot open parport0 (/dev/parport0): no port answers",
                       "No such device or address"}
        << noSimulation;
    QTest::newRow("ppdev not loaded, auto")
        << QStringList{"--no-device-file"} << "auto" << 0
        << QStringList{"zelvar: driving the simulated radio (no /dev/parportN device file: the "
                       "kernel has parport0 at 0x378, but its ppdev driver is not loaded: sudo "
                       "modprobe ppdev)"}
        << QStringList{"cannot"};
    QTest::newRow("ppdev not loaded, by name")
        << QStringList{"--no-device-file"} << "parport0" << 2
        << QStringList{"its device file /dev/parport0 is missing", "sudo modprobe ppdev"}
        << noSimulation;
    QTest::newRow("in use")
        << QStringList{"--claim-error", "EBUSY@2"} << "auto" << 2
        << QStringList{"cannot claim parport0 (/dev/parport0): the port is in use"} << noSimulation;
    QTest::newRow("held by the printer driver")
        << QStringList{"--claim-error", "ENXIO@2"} << "parport0" << 2
        << QStringList{"another driver uses the port", "sudo modprobe -r lp"} << noSimulation;
    QTest::newRow("exclusive access refused")
        << QStringList{"--ioctl-error", "EIO@PPEXCL"} << "parport0" << 2
        << QStringList{"cannot open parport0 (/dev/parport0)", "Input/output error"}
        << noSimulation;
    QTest::newRow("no port, auto")
        << QStringList{"--no-port"} << "auto" << 0
        << QStringList{"zelvar: driving the simulated radio (no parallel port found: the kernel "
                       "lists none)"}
        << QStringList{"0x278"};
    QTest::newRow("no port, a name")
        << QStringList{"--no-port"} << "parport0" << 2
        << QStringList{"no parallel port named parport0: the kernel lists no parallel port here",
                       "libieee1284 only guesses at 0x278, 0x378 and 0x3bc"}
        << QStringList{"the ports here", "the kernel's ports"};
    QTest::newRow("no port, a guessed address")
        << QStringList{"--no-port"} << "0x378" << 2
        << QStringList{"cannot open 0x378: the kernel lists no parallel port here",
                       "ioperm at 0x378 failed (Operation not permitted)",
                       "opening /dev/port failed (No such file or directory)"}
        << QStringList{"root rights", "permission denied"};
    QTest::newRow("a port, another name")
        << QStringList{} << "parport3" << 2
        << QStringList{"no parallel port named parport3; the kernel's ports here: parport0 at "
                       "0x378 (/dev/parport0)"}
        << QStringList{"0x278"};
}

void ParallelPortProgramTest::portThatCannotBeHad() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QString, port);
    QFETCH(int, status);
    QFETCH(QStringList, says);
    QFETCH(QStringList, saysNot);

    QTemporaryDir folder;
    ProgramRun run(folder.path(), parportHost, hostOptions, {QStringLiteral("--port=") + port});
    if (status == 0) {
        QVERIFY2(run.waitForErrors(QStringLiteral("zelvar: driving")), qPrintable(run.errors()));
        QTest::qWait(500); // the first poll: the simulated radio, not the port, is loaded
        QCOMPARE(run.stop(), 0);
    } else {
        QCOMPARE(run.finish(), status);
    }
    const QString errors = run.errors();
    for (const QString& part : says) {
        QVERIFY2(errors.contains(part), qPrintable(errors));
    }
    for (const QString& part : saysNot) {
        QVERIFY2(!errors.contains(part), qPrintable(errors));
    }
    // Nothing reached the lines, by ppdev or by direct I/O.
    const EmulatedParportLog log = portLog(run);
    QVERIFY2(log.writes().empty(), qPrintable(log.events.join('\n')));
    QCOMPARE(log.count(QStringLiteral("dev-port")), log.count(QStringLiteral("dev-port 0 bytes")));
    QCOMPARE(log.count(QStringLiteral("(still claimed)")), 0);
}

void ParallelPortProgramTest::portLostWhileRunning_data() {
    addLossColumns();

    // The port goes at the third poll's status read, after the first load.
    // Keyed, it goes once the key is on its line.
    QTest::newRow("gone while receiving") << QStringList{"--ioctl-error", "ENODEV@PPRSTATUS:3"}
                                          << QByteArray() << false << QString() << "No such device";
    QTest::newRow("failing while receiving")
        << QStringList{"--ioctl-error", "EIO@PPRSTATUS:3"} << QByteArray() << false << QString()
        << "Input/output error";
    QTest::newRow("gone while keyed, found by a busy query")
        << QStringList{} << QByteArray("ioctl-error ENODEV") << true << QStringLiteral("\\get_dcd")
        << "No such device";
    QTest::newRow("gone while keyed, found after the release")
        << QStringList{} << QByteArray("ioctl-error ENODEV") << true << QStringLiteral("T 0")
        << "No such device";
}

void ParallelPortProgramTest::portLostWhileRunning() {
    // A failing write says nothing: the status read that confirms a
    // release meets the loss, and the release is an I/O error.
    Loss loss = currentLoss();
    loss.host = parportHost;
    loss.portOption = QStringLiteral("--port=auto");
    loss.keyWritten = QStringLiteral("PPWDATA 0x10 = 0");
    loss.why.prepend(
        QStringLiteral("unable to read from parallel port parport0 at 0x378 (/dev/parport0): "));
    loss.busyReads = [](const QString& log) {
        return EmulatedParportLog(log).count(QStringLiteral("PPRSTATUS"));
    };
    checkLostWhileRunning(loss);
}

void ParallelPortProgramTest::wiringCheck_data() {
    QTest::addColumn<bool>("emulated");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lines"); // the writes before the busy line is watched

    QTest::newRow("the emulated port")
        << true << "--line-test" << QByteArray() << 0 << "00 01 00 02 00 04 00";
    QTest::newRow("the emulated port, the transmit key confirmed")
        << true << "--line-test=key" << QByteArray("yes\n") << 0 << "00 01 00 02 00 04 00 10 00";
    QTest::newRow("the emulated port, the transmit key declined")
        << true << "--line-test=key" << QByteArray("no\n") << 1 << "";
    QTest::newRow("the simulated radio")
        << false << "--line-test" << QByteArray() << 0 << "00 01 00 02 00 04 00";
}

void ParallelPortProgramTest::wiringCheck() {
    QFETCH(bool, emulated);
    QFETCH(QString, option);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, lines);

    QTemporaryDir folder;
    const QString commands = commandFifo(folder.path());
    QVERIFY(!commands.isEmpty());
    const QString trace = folder.filePath(QStringLiteral("run.log"));
    QStringList arguments{option};
    arguments << (emulated ? QStringLiteral("--port=parport0") : QStringLiteral("--port=sim"));
    if (!emulated) {
        arguments << QStringLiteral("--trace=") + trace;
    }
    // No display: the check needs none.
    ProgramRun run(folder.path(), emulated ? parportHost : QString(),
                   {QStringLiteral("--commands"), commands}, arguments, ProgramRun::None);
    QVERIFY(run.process().waitForStarted());
    run.process().write(answer);
    run.process().closeWriteChannel();
    if (status != 0) {
        QCOMPARE(run.finish(), status);
        QVERIFY2(run.output().contains(QStringLiteral("Not confirmed: no line was raised.")),
                 qPrintable(run.output()));
        QVERIFY(portLog(run).writes().empty());
        return;
    }
    QVERIFY2(run.waitForOutput(QStringLiteral("pin 11 high: the radio says the channel is free")),
             qPrintable(run.output() + run.errors()));
    const auto written = [&] { return emulated ? portLog(run).writes() : traceBytes(trace, 'W'); };
    // The trace is written on its own thread, a moment after the access.
    QTRY_COMPARE_WITH_TIMEOUT(hex(written()), lines, 10000);
    const QString output = run.output();
    QVERIFY2(output.contains(QStringLiteral("frame (data bit 0): pin 2 high for 2 s")),
             qPrintable(output));
    QVERIFY(output.contains(QStringLiteral("clock (data bit 1): pin 3 high for 2 s")));
    QVERIFY(output.contains(QStringLiteral("data (data bit 2): pin 4 high for 2 s")));
    QCOMPARE(output.contains(QStringLiteral("transmit key (data bit 4): pin 6 high")),
             option.endsWith(QStringLiteral("key")));

    if (emulated) {
        // The radio pulls the busy pin low: bit 7 of the register set.
        QVERIFY(sendCommand(commands, "status 0x80"));
        QVERIFY2(
            run.waitForOutput(QStringLiteral("pin 11 low: the radio says the channel is busy")),
            qPrintable(run.output()));
        QVERIFY(sendCommand(commands, "radio"));
        QTRY_COMPARE_WITH_TIMEOUT(run.output().count(QStringLiteral("pin 11 high")), 2, 30000);
    } else {
        QVERIFY2(run.errors().contains(QStringLiteral(
                     "radio: lines: frame high (pin 2), clock low (pin 3), data low (pin 4), "
                     "transmit key low (pin 6)")),
                 qPrintable(run.errors()));
        QVERIFY(
            run.errors().contains(QStringLiteral("radio: lines: frame low (pin 2), clock high")));
    }
    QCOMPARE(run.stop(SIGINT), 0);
    QVERIFY(run.output().endsWith(QStringLiteral("Stopped: all data lines low.\n")));
    QCOMPARE(written().back(), uint8_t(0x00));
    if (emulated) {
        const EmulatedParportLog log = portLog(run);
        const QStringList events = log.clientEvents(log.exclusiveClient());
        QCOMPARE(events.count(QStringLiteral("PPCLAIM = 0")), 1);
        QCOMPARE(events.count(QStringLiteral("PPRELEASE = 0")), 1);
        QCOMPARE(events.last(), QStringLiteral("close"));
    }
}

QTEST_GUILESS_MAIN(ParallelPortProgramTest)
#include "parallelPortProgramTest.moc"
