// SPDX-License-Identifier: GPL-3.0-or-later
// One operator session on the whole station, wired as a run wires it, traced
// as a value change dump and compared byte for byte with the recorded one:
// tuning by keys and by mouse, the channels, the function keys, the scan
// with a busy channel, both dialogs, push-to-talk by key and by mouse, a
// remote client, and the end of the run with the transmitter keyed. The
// poll is ticked by hand, so the dump depends on nothing but the session.
#include "app/run.h"
#include "ports/simulatedRadio.h"
#include "ports/tracePort.h"
#include "remote/rigctlSession.h"
#include "support/mainWindowControls.h"
#include "support/windowEvents.h"
#include "widgets/helpViewer.h"
#include "widgets/maskedField.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

class OperatorSessionTest : public QObject {
    Q_OBJECT
private slots:
    void traceIsTheRecordedOne();
};

namespace {

// Every widget event goes through its window, as the operator's does.
void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), button, {},
                      target->mapTo(window, target->rect().center()));
}

void keys(QWidget* target, std::initializer_list<Qt::Key> sequence) {
    for (const Qt::Key key : sequence) {
        QTest::keyClick(target, key);
    }
}

} // namespace

void OperatorSessionTest::traceIsTheRecordedOne() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    const QString tracePath = QDir(folder.path()).filePath(QStringLiteral("session.vcd"));
    std::ostringstream radioReport;
    {
        StationState station;
        auto radio =
            std::make_unique<SimulatedRadio>(std::vector<int32_t>{27210, 27160}, radioReport);
        TracePort port(std::move(radio), tracePath);
        HelpViewer help(QDir(folder.path()).filePath(QStringLiteral("manual.html")));
        RadioLink link(station, port);
        StationCore core(station, link);
        {
            StationWindows windows(station, core, help);
            MainWindow& window = windows.mainWindow;
            MainWindowControls controls(window, core);
            // The poll runs only when the session ticks it.
            controls.pollTimer->setInterval(24 * 3600 * 1000);
            RigctlSession client(core);
            const auto tick = [&](int times = 1) {
                for (int i = 0; i < times; ++i) {
                    core.onPoll();
                }
            };
            const auto remote = [&](const QByteArray& line) {
                QByteArray reply;
                client.handleLine(line, reply);
                return reply;
            };
            QVERIFY(QTest::qWaitForWindowActive(&window));

            // The first ticks set the VFO up on 27200 kHz.
            tick(2);
            QCOMPARE(controls.frequencyDisplay->text(), QStringLiteral("27200"));

            // Tuning: the slider by mouse, then by keys.
            click(controls.tuningSlider);
            keys(controls.tuningSlider,
                 {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_PageUp,
                  Qt::Key_End, Qt::Key_Home});
            const QRect thumb = controls.tuningSlider->thumbRect();
            QTest::mousePress(controls.tuningSlider, Qt::LeftButton, {}, thumb.center());
            QTest::mouseMove(controls.tuningSlider, thumb.center() + QPoint(40, 0));
            QTest::mouseRelease(controls.tuningSlider, Qt::LeftButton, {},
                                thumb.center() + QPoint(40, 0));
            tick();

            // The scan walks up to the busy 27210 kHz and holds there.
            click(controls.pushToTalk);
            keys(controls.tuningSlider, {Qt::Key_Home});
            for (int i = 0; i < 40; ++i) {
                keys(controls.tuningSlider, {Qt::Key_Right});
            }
            click(controls.scanButton);
            tick(5);
            keys(controls.tuningSlider, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left});
            tick(4);
            QCOMPARE(controls.busyIndicator->text(), QStringLiteral("BUSY"));

            // Push-to-talk by key stops the scan; then by mouse.
            controls.pushToTalk->setFocus();
            QTest::keyPress(controls.pushToTalk, Qt::Key_A);
            QTest::keyRelease(controls.pushToTalk, Qt::Key_A);
            QVERIFY(!controls.scanButton->isDown());
            QTest::mousePress(controls.pushToTalk, Qt::RightButton);
            QTest::mouseRelease(controls.pushToTalk, Qt::RightButton);
            QTest::keyRelease(controls.pushToTalk, Qt::Key_Shift);
            tick(2);

            // The channels: M3 from the VFO loads channel 8 first, the slider
            // picks channels, the scan wraps and holds on busy channel 4.
            click(controls.channel(3));
            keys(controls.tuningSlider, {Qt::Key_Right, Qt::Key_End, Qt::Key_Home});
            click(controls.channel(8));
            click(controls.channel(8));
            click(controls.scanButton);
            tick(6);
            click(controls.scanButton);
            click(controls.vfoButton);
            click(controls.vfoButton);

            // The function keys, each on PUSH TO TALK.
            controls.pushToTalk->setFocus();
            keys(controls.pushToTalk, {Qt::Key_F5, Qt::Key_F1, Qt::Key_F9, Qt::Key_F10});
            tick(3);
            keys(controls.pushToTalk, {Qt::Key_F10});

            // The band-limits dialog: a lower limit above the VFO moves it up.
            BandDialog& band = windows.bandDialog();
            auto* bandFill = band.findChild<QTimer*>(QStringLiteral("fillTimer"));
            QTRY_VERIFY_WITH_TIMEOUT(!bandFill->isActive(), 10000);
            click(controls.frequencyDisplay);
            QVERIFY(QTest::qWaitForWindowActive(&band));
            auto* lower = band.findChild<Slider*>(QStringLiteral("lowerSlider"));
            auto* upper = band.findChild<Slider*>(QStringLiteral("upperSlider"));
            click(lower);
            for (int i = 0; i < 45; ++i) {
                keys(lower, {Qt::Key_Right});
            }
            click(upper);
            keys(upper, {Qt::Key_Left, Qt::Key_Left});
            click(band.findChild<QPushButton*>(QStringLiteral("okButton")));
            QVERIFY(!band.isVisible());
            QCOMPARE(station.bandLowKhz, 27215);
            QCOMPARE(controls.frequencyDisplay->text(), QStringLiteral("27215"));
            keys(controls.tuningSlider, {Qt::Key_Left});

            // OK in memory mode on channel 8: the range is 1 .. the upper
            // limit's step until the next scan step narrows it again.
            click(controls.frequencyDisplay);
            QVERIFY(QTest::qWaitForWindowActive(&band));
            click(upper);
            keys(upper, {Qt::Key_Right});
            click(controls.channel(8));
            click(band.findChild<QPushButton*>(QStringLiteral("okButton")));
            QVERIFY(!band.isVisible());
            click(controls.scanButton);
            tick(3);
            click(controls.scanButton);

            // The channel dialog: channel 2's receive frequency edited and
            // saved, taking effect when channel 2 is next selected.
            ChannelDialog& channels = windows.channelDialog();
            auto* channelFill = channels.findChild<QTimer*>(QStringLiteral("fillTimer"));
            QTRY_VERIFY_WITH_TIMEOUT(!channelFill->isActive(), 10000);
            click(controls.frequencyDisplay);
            QVERIFY(QTest::qWaitForWindowActive(&channels));
            auto* receive2 = channels.findChild<MaskedField*>(QStringLiteral("receiveField2"));
            click(receive2);
            receive2->selectAll();
            QTest::keyClicks(receive2, QStringLiteral("7315"));
            click(channels.findChild<QPushButton*>(QStringLiteral("okButton")));
            QVERIFY(!channels.isVisible());
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QCOMPARE(station.channels[2].receiveKhz, 27315);
            // Channel 2 was current: clicking it again refreshes nothing.
            click(controls.channel(2));
            QCOMPARE(remote("f"), QByteArray("27065000\n"));
            click(controls.channel(1));
            click(controls.channel(2));

            // A remote client: tuning, the channels, keying, the busy line.
            QCOMPARE(remote("f"), QByteArray("27315000\n"));
            QCOMPARE(remote("F 27300000"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("V MEM"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("E 4"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("\\get_dcd"), QByteArray("1\n"));
            QCOMPARE(remote("T 1"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("F 27305000"), QByteArray("RPRT -9\n"));
            QCOMPARE(remote("T 0"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("V VFOA"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("F 27305000"), QByteArray("RPRT 0\n"));
            QCOMPARE(remote("T 1"), QByteArray("RPRT 0\n"));
            // The operator takes the key over, and lets go.
            controls.pushToTalk->setFocus();
            QTest::keyPress(controls.pushToTalk, Qt::Key_Space);
            QTest::keyRelease(controls.pushToTalk, Qt::Key_Space);
            client.leave();
            tick(2);

            // The run ends with the transmitter keyed by a remote client.
            QCOMPARE(remote("T 1"), QByteArray("RPRT 0\n"));
            window.close();
        }
        core.transmitter().releaseAtEnd();
    }

    QFile trace(tracePath);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray recorded = trace.readAll();
    QFile expected(QStringLiteral(ZELVAR_FIXTURES "/operatorSession.vcd"));
    if (qEnvironmentVariableIsSet("ZELVAR_RECORD_SESSION")) {
        QVERIFY(expected.open(QIODevice::WriteOnly));
        expected.write(recorded);
        QSKIP("recorded the session anew");
    }
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray wanted = expected.readAll();
    if (recorded != wanted) {
        // Where the two part: the first line that differs.
        const QList<QByteArray> got = recorded.split('\n');
        const QList<QByteArray> want = wanted.split('\n');
        qsizetype line = 0;
        while (line < got.size() && line < want.size() && got[line] == want[line]) {
            ++line;
        }
        QFAIL(qPrintable(QStringLiteral("the trace parts from the recorded one at line %1: "
                                        "\"%2\" where \"%3\" was recorded")
                             .arg(line + 1)
                             .arg(QString::fromLatin1(line < got.size() ? got[line] : ""),
                                  QString::fromLatin1(line < want.size() ? want[line] : ""))));
    }
}

QTEST_MAIN(OperatorSessionTest)
#include "operatorSessionTest.moc"
