// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and the real libgpiod on an emulated GPIO chip
// (emulatedGpio, with the simulated radio behind its lines): the same
// operator actions give the same answers and the same line states as on the
// simulated radio, one set-values request per data-register write; the
// lines are requested once at start under "zelvar" and released at the end;
// every way a chip or its lines cannot be had is told with its cause and
// cure; a chip lost while running is said once and asked for nothing any
// more; and the wiring check raises the lines it says.
#include "support/emulatedGpioLog.h"
#include "support/programRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace programRun;

// The program on the emulated GPIO chip.
const QString gpioHost = QStringLiteral(ZELVAR_EMULATED_GPIO);
// The emulated chip's wiring, as the operator names it.
const QString gpioPort = QStringLiteral("--port=gpio:gpiochip0:17,27,22,23,24");
const QString chipText = QStringLiteral("GPIO chip gpiochip0 [emulated-gpio]");

EmulatedGpioLog chipLog(const ProgramRun& run) {
    return EmulatedGpioLog(run.logPath());
}

// The index of the first and the last event containing text; -1 for none.
std::pair<qsizetype, qsizetype> firstAndLast(const QStringList& events, const QString& text) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].contains(text)) {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    return {first, last};
}

} // namespace

class GpioProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAnswersAndLinesAsTheSimulatedRadio();
    void chipThatCannotBeHad_data();
    void chipThatCannotBeHad();
    void chipLostWhileRunning_data();
    void chipLostWhileRunning();
    void wiringCheck_data();
    void wiringCheck();
};

void GpioProgramTest::initTestCase() {
    useShortTmpdir();
}

void GpioProgramTest::sameAnswersAndLinesAsTheSimulatedRadio() {
    // The simulated radio, traced.
    QTemporaryDir simFolder;
    const QString trace = simFolder.filePath(QStringLiteral("run.log"));
    const QStringList simAnswers = simulatedSession(simFolder.path(), trace);
    QVERIFY(!simAnswers.isEmpty());

    // The same on the emulated chip, the same radio behind its lines.
    QTemporaryDir folder;
    const uint16_t tcpPort = freePort();
    // Traced too: the trace wraps this link as any other.
    const QString linkTrace = folder.filePath(QStringLiteral("link.log"));
    ProgramRun run(folder.path(), gpioHost, {sessionBusy},
                   {gpioPort, QStringLiteral("--trace=") + linkTrace,
                    QStringLiteral("--rigctl-port=%1").arg(tcpPort)});
    const QStringList answers = sessionOn(run, tcpPort);
    QVERIFY2(!answers.isEmpty(), qPrintable(run.errors()));

    QVERIFY2(run.errors().contains(QStringLiteral("zelvar: driving ") + chipText +
                                   QStringLiteral(" lines 17,27,22,23,24, traced to ") + linkTrace +
                                   QLatin1Char('\n')),
             qPrintable(run.errors()));
    // The same answers, the busy display from the busy line (low while the
    // radio hears the channel), and every data-register write the simulated
    // radio took one set-values request on the chip, with the same levels:
    // 110 to a load, one to a keying and one to its release.
    const EmulatedGpioLog log = chipLog(run);
    checkSameAsSimulated(answers, simAnswers, log.writes(), log.reads(), trace);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY2(answers.contains(QStringLiteral("\\get_dcd -> 0")), qPrintable(answers.join('\n')));
    QCOMPARE(log.setValuesRequests(), qsizetype(traceBytes(trace, 'W').size()));
    QCOMPARE(log.getValuesRequests(), qsizetype(log.reads().size()));
    QCOMPARE(hex(traceBytes(linkTrace, 'W')), hex(log.writes()));

    // The lines were requested once at start, the four outputs low, under
    // "zelvar", and released at the end, after the last write; one program
    // held them from start to end.
    QCOMPARE(log.lineRequests(),
             (QStringList{QStringLiteral("17,27,22,23 output 0,0,0,0 \"zelvar\""),
                          QStringLiteral("24 input \"zelvar\"")}));
    const QStringList events = log.clientEvents(1);
    QCOMPARE(log.count(QStringLiteral(" open /dev/gpiochip0")), 1);
    const auto [firstWrite, lastWrite] = firstAndLast(events, QStringLiteral("SET_LINE_VALUES"));
    const auto [firstRequest, lastRequest] = firstAndLast(events, QStringLiteral("LINEHANDLE"));
    QVERIFY(lastRequest < firstWrite);
    // The first load, before the first poll reads the busy line: 110 requests.
    const qsizetype firstRead = firstAndLast(events, QStringLiteral("GET_LINE_VALUES")).first;
    QCOMPARE(events.mid(lastRequest, firstRead - lastRequest)
                 .filter(QStringLiteral("SET_LINE_VALUES"))
                 .size(),
             110);
    QCOMPARE(events.filter(QStringLiteral("SET_LINE_VALUES")).size(), log.setValuesRequests());
    const QStringList end = events.mid(lastWrite + 1).filter(QStringLiteral("close"));
    QCOMPARE(end, (QStringList{QStringLiteral("handle 2 close (lines 24 free)"),
                               QStringLiteral("handle 1 close (lines 17,27,22,23 free)"),
                               QStringLiteral("close")}));
    QCOMPARE(events.last(), QStringLiteral("close"));
    QCOMPARE(log.count(QStringLiteral("hangup")), 0);
    QCOMPARE(log.count(QStringLiteral("exit 0")), 1);
}

void GpioProgramTest::chipThatCannotBeHad_data() {
    QTest::addColumn<QStringList>("hostOptions");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("no chip at all")
        << QStringList{"--no-chip"} << gpioPort
        << QStringList{"zelvar: no GPIO chip gpiochip0: there is none on this machine (no "
                       "/dev/gpiochipN)",
                       "once the board's GPIO driver is loaded", "--port=sim"};
    QTest::newRow("another chip's name")
        << QStringList{} << "--port=gpio:gpiochip3:17,27,22,23,24"
        << QStringList{"zelvar: no GPIO chip gpiochip3; the chips here: gpiochip0 "
                       "[emulated-gpio] (32 lines). Name one of them"};
    QTest::newRow("another chip's number")
        << QStringList{} << "--port=gpio:1:17,27,22,23,24"
        << QStringList{"zelvar: no GPIO chip 1; the chips here: gpiochip0 [emulated-gpio]"};
    QTest::newRow("another chip's label")
        << QStringList{} << "--port=gpio:pinctrl-bcm2835:17,27,22,23,24"
        << QStringList{"zelvar: no GPIO chip pinctrl-bcm2835; the chips here: gpiochip0 "
                       "[emulated-gpio]"};
    QTest::newRow("a chip of fewer lines")
        << QStringList{"--lines", "20"} << gpioPort
        << QStringList{"zelvar: GPIO chip gpiochip0 [emulated-gpio] has 20 lines (0 to 19): "
                       "there is no line 27 (clock), 22 (data), 23 (transmit key) or 24 (busy) "
                       "on it. Wire the radio to lines the chip has (gpioinfo gpiochip0 lists "
                       "them)."};
    QTest::newRow("a line used by a driver")
        << QStringList{"--used", "17:spi0 CS0"} << gpioPort
        << QStringList{"zelvar: line 17 of gpiochip0 is used by \"spi0 CS0\": the radio needs "
                       "those lines to itself. Free them",
                       "or wire the radio to other lines"};
    QTest::newRow("two lines used")
        << QStringList{"--used", "22:gpio-keys", "--used", "24:w1-gpio"} << gpioPort
        << QStringList{"line 22 of gpiochip0 is used by \"gpio-keys\"; line 24 of gpiochip0 is "
                       "used by \"w1-gpio\": the radio needs those lines to itself"};
    QTest::newRow("not permitted, root's device file")
        << QStringList{"--open-error", "EACCES"} << gpioPort
        << QStringList{"zelvar: cannot open GPIO chip gpiochip0 (/dev/gpiochip0): permission "
                       "denied. The device file is root's (crw-rw----, group root).",
                       "SUBSYSTEM==\"gpio\", KERNEL==\"gpiochip*\", GROUP=\"gpio\", "
                       "MODE=\"0660\" in /etc/udev/rules.d/60-gpio.rules",
                       "sudo usermod -aG gpio $USER, then log out and in again",
                       "PORT ACCESS in man zelvar"};
    QTest::newRow("not permitted, a group's device file")
        << QStringList{"--open-error", "EACCES", "--group", "dialout"} << gpioPort
        << QStringList{"zelvar: cannot open GPIO chip gpiochip0 (/dev/gpiochip0): permission "
                       "denied. The device file lets in its group dialout (crw-rw----): add your "
                       "user to it (sudo usermod -aG dialout $USER), then log out and in again"};
    QTest::newRow("gone before the start")
        << QStringList{"--ioctl-error", "ENODEV"} << gpioPort
        << QStringList{"zelvar: cannot open GPIO chip gpiochip0 (/dev/gpiochip0): no GPIO chip "
                       "answers behind the device file (No such device)"};
    QTest::newRow("a file that is no chip")
        << QStringList{} << "--port=gpio:NOCHIP:17,27,22,23,24"
        << QStringList{"zelvar: cannot open GPIO chip NOCHIP: the file is no GPIO "
                       "chip's device file."};
    QTest::newRow("a malformed name")
        << QStringList{} << "--port=gpio:gpiochip0:17,27,22"
        << QStringList{"zelvar: --port=gpio:gpiochip0:17,27,22 gives 3 line offsets where five "
                       "are needed. The form is gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY",
                       "for example --port=gpio:gpiochip0:17,27,22,23,24"};
}

void GpioProgramTest::chipThatCannotBeHad() {
    QFETCH(QStringList, hostOptions);
    QFETCH(QString, port);
    QFETCH(QStringList, says);

    QTemporaryDir folder;
    // A plain file named where a chip's device file would be.
    const QString plainFile = folder.filePath(QStringLiteral("gpiochip9"));
    QFile(plainFile).open(QIODevice::WriteOnly);
    port.replace(QStringLiteral("NOCHIP"), plainFile);
    ProgramRun run(folder.path(), gpioHost, hostOptions, {port});
    QCOMPARE(run.finish(), 2);
    const QString errors = run.errors();
    for (QString part : says) {
        QVERIFY2(errors.contains(part.replace(QStringLiteral("NOCHIP"), plainFile)),
                 qPrintable(errors));
    }
    // Never a quiet simulation instead.
    QVERIFY2(!errors.contains(QStringLiteral("driving")), qPrintable(errors));
    // No line was requested, none set.
    const EmulatedGpioLog log = chipLog(run);
    QVERIFY2(log.lineRequests().isEmpty(), qPrintable(log.events.join('\n')));
    QCOMPARE(log.setValuesRequests(), 0);
    QCOMPARE(log.count(QStringLiteral("hangup")), 0);
}

void GpioProgramTest::chipLostWhileRunning_data() {
    addLossColumns();

    // The chip goes at the second poll's read of the busy line, after the
    // first load. Keyed, it goes once the key is on its line.
    const QString secondPoll = QStringLiteral("@GPIOHANDLE_GET_LINE_VALUES:2");
    QTest::newRow("gone while receiving")
        << QStringList{"--ioctl-error", "ENODEV" + secondPoll} << QByteArray() << false << QString()
        << "unable to read the busy line of GPIO chip gpiochip0 [emulated-gpio]: No such device";
    QTest::newRow("failing while receiving")
        << QStringList{"--ioctl-error", "EIO" + secondPoll} << QByteArray() << false << QString()
        << "unable to read the busy line of GPIO chip gpiochip0 [emulated-gpio]: Input/output "
           "error";
    QTest::newRow("gone while keyed, found by a busy query")
        << QStringList{} << QByteArray("ioctl-error ENODEV") << true << QStringLiteral("\\get_dcd")
        << "unable to read the busy line of GPIO chip gpiochip0 [emulated-gpio]: No such device";
    QTest::newRow("gone while keyed, found by the release")
        << QStringList{} << QByteArray("ioctl-error ENODEV") << true << QStringLiteral("T 0")
        << "unable to set the lines of GPIO chip gpiochip0 [emulated-gpio]: No such device";
}

void GpioProgramTest::chipLostWhileRunning() {
    // Either finder meets the dead chip at once. Said once, with the cause
    // (whether the release reached the radio cannot be told); nothing more
    // asked of the dead chip; a signal still ends the run.
    Loss loss = currentLoss();
    loss.host = gpioHost;
    loss.portOption = gpioPort;
    loss.keyWritten = QStringLiteral("= 0 lines 0x10");
    loss.busyReads = [](const QString& log) {
        return EmulatedGpioLog(log).count(QStringLiteral("GPIOHANDLE_"));
    };
    checkLostWhileRunning(loss);
}

void GpioProgramTest::wiringCheck_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("lines"); // the writes before the busy line is watched

    QTest::newRow("the synthesizer's lines")
        << "--line-test" << QByteArray() << "00 01 00 02 00 04 00";
    QTest::newRow("the transmit key too, confirmed")
        << "--line-test=key" << QByteArray("yes\n") << "00 01 00 02 00 04 00 10 00";
}

void GpioProgramTest::wiringCheck() {
    QFETCH(QString, option);
    QFETCH(QByteArray, answer);
    QFETCH(QString, lines);

    QTemporaryDir folder;
    const QString commands = commandFifo(folder.path());
    QVERIFY(!commands.isEmpty());
    // No display: the check needs none.
    ProgramRun run(folder.path(), gpioHost, {QStringLiteral("--commands"), commands},
                   {option, gpioPort}, ProgramRun::None);
    QVERIFY(run.process().waitForStarted());
    run.process().write(answer);
    run.process().closeWriteChannel();
    QVERIFY2(run.waitForOutput(QStringLiteral("line 24 high: the radio says the channel is free")),
             qPrintable(run.output() + run.errors()));
    QCOMPARE(hex(chipLog(run).writes()), lines);
    const QString output = run.output();
    for (const char* says :
         {"Wiring check on GPIO chip gpiochip0 [emulated-gpio] lines 17,27,22,23,24.",
          "Measure each pin against a ground pin of the header;",
          "All data lines low: lines 17, 27, 22 and 23 of gpiochip0 read low.",
          "frame (GPIO17): line 17 high for 2 s, lines 27", "clock (GPIO27): line 27 high for 2 s",
          "data (GPIO22): line 22 high for 2 s", "busy (GPIO24): line 24 high"}) {
        QVERIFY2(output.contains(QLatin1String(says)), qPrintable(output));
    }
    QCOMPARE(output.contains(QStringLiteral("transmit key (GPIO23): line 23 high for 2 s")),
             option.endsWith(QStringLiteral("key")));

    // The radio pulls the busy line low, then lets it go.
    QVERIFY(sendCommand(commands, "status 0x80"));
    QVERIFY2(run.waitForOutput(QStringLiteral("line 24 low: the radio says the channel is busy")),
             qPrintable(run.output()));
    QVERIFY(sendCommand(commands, "radio"));
    QTRY_COMPARE_WITH_TIMEOUT(run.output().count(QStringLiteral("line 24 high")), 2, 30000);

    QCOMPARE(run.stop(SIGINT), 0);
    QVERIFY(run.output().endsWith(QStringLiteral("Stopped: all data lines low.\n")));
    const EmulatedGpioLog log = chipLog(run);
    QCOMPARE(log.writes().back(), uint8_t(0x00));
    QCOMPARE(log.lineRequests().size(), 2);
    QCOMPARE(log.clientEvents(1).last(), QStringLiteral("close"));
}

QTEST_GUILESS_MAIN(GpioProgramTest)
#include "gpioProgramTest.moc"
