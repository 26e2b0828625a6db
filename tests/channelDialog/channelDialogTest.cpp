// SPDX-License-Identifier: GPL-3.0-or-later
// The channel-memory dialog: filling, storing and saving the eight channels,
// what stops OK, CANCEL and the close box.
#include "channelDialog/channelDialog.h"
#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "settings/stationSettings.h"
#include "support/errorBoxes.h"
#include "support/files.h"
#include "support/mainWindowControls.h"
#include "support/recorderPort.h"
#include "support/windowEvents.h"
#include "widgets/helpViewer.h"
#include "widgets/maskedField.h"
#include "widgets/slider.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// The dialog's controls, found by their object names. Field n: 1 .. 8 the
// names, 9 .. 16 the receive and 17 .. 24 the transmit frequencies of
// channels 1 .. 8.
struct ChannelControls {
    explicit ChannelControls(ChannelDialog& dialog)
        : panel(dialog.findChild<QFrame*>(QStringLiteral("panel"))),
          okButton(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))),
          cancelButton(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))),
          fillTimer(dialog.findChild<QTimer*>(QStringLiteral("fillTimer"))) {
        const char* kinds[] = {"nameField", "receiveField", "transmitField"};
        for (int n = 1; n <= 24; ++n) {
            fields[n - 1] = dialog.findChild<MaskedField*>(
                QStringLiteral("%1%2").arg(QLatin1String(kinds[(n - 1) / 8])).arg((n - 1) % 8 + 1));
        }
    }
    MaskedField* field(int n) const { return fields[n - 1]; }

    QFrame* panel;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QTimer* fillTimer;
    MaskedField* fields[24] = {};
};

const QString invalidInput =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// Clicks into field n, selects all and types text.
void retype(ChannelControls& controls, int n, const QString& text) {
    clickInWindow(controls.field(n));
    controls.field(n)->selectAll();
    QTest::keyClicks(controls.field(n), text);
}

} // namespace

class ChannelDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString path_;

private slots:
    void init() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QDir(config_.path()).removeRecursively();
        QDir().mkpath(config_.path());
        path_ = config_.path() + QStringLiteral("/zelvar/VESKORA.ini");
    }

    void layoutAndTabOrder() {
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("memoSetup"));
        QCOMPARE(dialog.size(), QSize(401, 275));
        QCOMPARE(controls.field(10)->parentWidget(), &dialog);
        QCOMPARE(controls.field(10)->geometry(), QRect(144, 72, 65, 21));
        QCOMPARE(controls.field(18)->parentWidget(), controls.panel);
        QCOMPARE(controls.field(18)->geometry(), QRect(200, 64, 65, 21));
        QCOMPARE(controls.okButton->text(), QStringLiteral("OK"));
        QCOMPARE(controls.cancelButton->text(), QStringLiteral("CANCEL"));

        QVERIFY(openDialog(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), controls.okButton);
        QList<QWidget*> expected{controls.cancelButton};
        for (int n = 1; n <= 24; ++n) {
            if (n != 10) {
                expected << controls.field(n);
            }
        }
        expected << controls.field(10) << controls.okButton;
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);
    }

    void placedInTheMiddleFirstThenWhereLeft() {
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        QVERIFY(openDialog(dialog));
        const QRect area = dialog.screen()->availableGeometry();
        // Within the width of the window frame.
        QVERIFY(qAbs(dialog.geometry().center().x() - area.center().x()) <= 3);
        QVERIFY(qAbs(dialog.geometry().center().y() - area.center().y()) <= 3);
        dialog.move(40, 50);
        const QPoint left = dialog.pos();
        dialog.hide();
        QVERIFY(openDialog(dialog));
        QCOMPARE(dialog.pos(), left);
    }

    void enterOrSpaceOnOkConfirmsAtOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void enterOrSpaceOnOkConfirmsAtOnce() {
        QFETCH(int, key);
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        QTRY_COMPARE(QApplication::focusWidget(), controls.okButton);
        QTest::keyClick(controls.okButton, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
        QVERIFY(QFile::exists(path_));
    }

    void openedWithinTheFirstSecondThenFilled() {
        StationState station;
        station.channels[3].name = QStringLiteral("a_b");
        station.channels[5].receiveKhz = 2720;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        QVERIFY(controls.fillTimer->isActive());
        QVERIFY(openDialog(dialog));
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(controls.field(k)->text(), QStringLiteral("_______"));
            QCOMPARE(controls.field(k)->fieldText(), QStringLiteral("       "));
            QCOMPARE(controls.field(8 + k)->text(), QStringLiteral("2____"));
            QCOMPARE(controls.field(16 + k)->text(), QStringLiteral("2____"));
        }
        QTRY_VERIFY(!controls.fillTimer->isActive());
        QCOMPARE(controls.field(1)->text(), QStringLiteral("ch_1_cr"));
        QCOMPARE(controls.field(3)->text(), QStringLiteral("a_b____"));
        QCOMPARE(controls.field(9)->text(), QStringLiteral("26960"));
        QCOMPARE(controls.field(13)->text(), QStringLiteral("2720_"));
        QCOMPARE(controls.field(24)->text(), QStringLiteral("27220"));
    }

    void okStoresAndSaves() {
        StationState station;
        station.startKhz = 27300;
        station.bandLowKhz = 26500;
        station.bandHighKhz = 27800;
        station.channels[2].name = QStringLiteral("a_b");
        station.channels[3].name = QStringLiteral("longername");
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        retype(controls, 1, QStringLiteral("abc"));
        retype(controls, 5, QStringLiteral("x"));
        retype(controls, 9, QStringLiteral("27005"));
        retype(controls, 24, QStringLiteral("26555"));
        ErrorBoxes boxes;
        clickInWindow(controls.okButton);
        QVERIFY(boxes.texts().isEmpty());
        QVERIFY(!dialog.isVisible());

        // An edited name is stored as the field shows it, blanks as spaces;
        // one the operator did not touch stays as it was read.
        QCOMPARE(station.channels[1].name, QStringLiteral("abc    "));
        QCOMPARE(station.channels[5].name, QStringLiteral("x      "));
        QCOMPARE(station.channels[2].name, QStringLiteral("a_b"));
        QCOMPARE(station.channels[3].name, QStringLiteral("longername"));
        QCOMPARE(station.channels[4].name, QStringLiteral("ch 17cr"));
        QCOMPARE(station.channels[1].receiveKhz, 27005);
        QCOMPARE(station.channels[8].transmitKhz, 26555);
        QCOMPARE(station.startKhz, 27300);

        const QByteArray file = readAll(path_);
        QVERIFY2(file.contains("FREQTIME=27300\n"), file);
        QVERIFY(file.contains("FREQMAX=27800\n"));
        QVERIFY(file.contains("FREQMIN=26500\n"));
        QVERIFY(file.contains("M1=abc    \n"));
        QVERIFY(file.contains("M2=a_b\n"));
        QVERIFY(file.contains("M3=longername\n"));
        QVERIFY(file.contains("M5=x      \n"));
        QVERIFY(file.contains("R1=27005\n"));
        QVERIFY(file.contains("R16=26555\n"));
    }

    void aFieldThatDoesNotConvertStopsOk_data() {
        QTest::addColumn<int>("bad");    // the field: 9 .. 24
        QTest::addColumn<int>("stored"); // the station value that fills it
        QTest::addColumn<QString>("message");

        QTest::newRow("receive with no 2")
            << 11 << 16500 << "'2    ' is not a valid integer value.";
        QTest::newRow("receive before its 2")
            << 9 << 17200 << "'200  ' is not a valid integer value.";
        QTest::newRow("receive of four digits")
            << 16 << 2720 << "'2720 ' is not a valid integer value.";
        QTest::newRow("transmit of channel 1")
            << 17 << 9999 << "'2    ' is not a valid integer value.";
    }

    void aFieldThatDoesNotConvertStopsOk() {
        QFETCH(int, bad);
        QFETCH(int, stored);
        QFETCH(QString, message);
        StationState station;
        const int channel = (bad - 9) % 8 + 1;
        if (bad <= 16) {
            station.channels[channel].receiveKhz = stored;
        } else {
            station.channels[channel].transmitKhz = stored;
        }
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        // What OK has stored shows against these.
        for (int k = 1; k <= 8; ++k) {
            station.channels[k].name = QStringLiteral("old");
            station.channels[k].receiveKhz = 1;
            station.channels[k].transmitKhz = 1;
        }
        QVERIFY(openDialog(dialog));
        retype(controls, 1, QStringLiteral("new"));
        ErrorBoxes boxes;
        clickInWindow(controls.okButton);
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(path_));

        // The names come first: the edited one is stored, the others are
        // left as they are.
        const StationState defaults;
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(station.channels[k].name, k == 1 ? QStringLiteral("new    ") : "old");
            QCOMPARE(station.channels[k].receiveKhz,
                     8 + k < bad ? defaults.channels[k].receiveKhz : 1);
            QCOMPARE(station.channels[k].transmitKhz,
                     16 + k < bad ? defaults.channels[k].transmitKhz : 1);
        }
    }

    void aRefusedSaveKeepsTheDialogOpen() {
        QFile blocker(config_.path() + QStringLiteral("/zelvar"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        retype(controls, 1, QStringLiteral("new"));
        ErrorBoxes boxes;
        clickInWindow(controls.okButton);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Unable to write to %1\nIts folder %2 cannot be made.")
                                 .arg(path_, config_.path() + QStringLiteral("/zelvar"))});
        QVERIFY(dialog.isVisible());
        QCOMPARE(station.channels[1].name, QStringLiteral("new    "));
    }

    // Names written on Windows in its Cyrillic code page: a Greek letter has
    // no byte there, so OK says so and writes nothing.
    void aNameTheFileCannotHoldStopsOk() {
        const QByteArray windowsFile = "[START]\r\nFREQTIME=27200\r\n[MEMO]\r\n"
                                       "M1=\xc4\xee\xec\r\nM2=\xcb\xe5\xf1\r\n";
        QDir().mkpath(QFileInfo(path_).absolutePath());
        {
            QFile file(path_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(windowsFile);
        }
        StationState station;
        loadSettings(station);
        QCOMPARE(station.channels[1].name, QString::fromUtf8("Дом"));
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        clickInWindow(controls.field(3));
        controls.field(3)->selectAll();
        // Typed as a keyboard layout would send it: no key code, the text alone.
        QTest::sendKeyEvent(QTest::Click, controls.field(3), Qt::Key_unknown,
                            QString::fromUtf8("Ω"), Qt::NoModifier);
        QCOMPARE(controls.field(3)->text(), QString::fromUtf8("Ω______"));
        ErrorBoxes boxes;
        clickInWindow(controls.okButton);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Unable to write to ") + path_ +
                             QString::fromUtf8("\nChannel 3's name \"Ω      \" has \"Ω\", which "
                                               "the settings file's encoding, Windows-1251, "
                                               "cannot hold. Use other characters, or convert "
                                               "the file to UTF-8.")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(readAll(path_), windowsFile);
    }

    void cancelThrowsTheEditsAwayASecondLater() {
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        retype(controls, 1, QStringLiteral("zz"));
        retype(controls, 20, QStringLiteral("26000"));
        clickInWindow(controls.cancelButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(controls.fillTimer->isActive());
        QCOMPARE(station.channels[1].name, QStringLiteral("ch 1 cr"));
        QCOMPARE(controls.field(1)->text(), QStringLiteral("zz_____"));
        QTRY_VERIFY(!controls.fillTimer->isActive());
        QCOMPARE(controls.field(1)->text(), QStringLiteral("ch_1_cr"));
        QCOMPARE(controls.field(20)->text(), QStringLiteral("27160"));
        QVERIFY(!QFile::exists(path_));
    }

    void theCloseBoxHidesAndKeepsTheEdits() {
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        retype(controls, 2, QStringLiteral("kept"));
        closeFromWindowManager(dialog);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!controls.fillTimer->isActive());
        QVERIFY(openDialog(dialog));
        QCOMPARE(controls.field(2)->text(), QStringLiteral("kept___"));
        QCOMPARE(station.channels[2].name, QStringLiteral("ch 9 ce"));
    }

    void okLeavesTheCurrentChannelAsItWas() {
        StationState station;
        RecorderPort port;
        RadioLink link(station, port);
        StationCore core(station, link);
        HelpViewer help{QString()};
        MainWindow window(core, help);
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        MainWindowControls main(window, core);
        window.setDialogs(nullptr, &dialog);
        main.pollTimer->stop();
        core.onPoll(); // the VFO set up on 27200
        QTest::keyClick(main.tuningSlider, Qt::Key_Right);
        QCOMPARE(core.tuning().vfoStep, 5441);
        core.onChannelClicked(3);
        QCOMPARE(main.frequencyDisplay->text(), QStringLiteral("ch 16cr"));
        dialog.onFill();

        window.onDisplayClicked();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        retype(controls, 3, QStringLiteral("new"));
        retype(controls, 11, QStringLiteral("27300"));
        retype(controls, 19, QStringLiteral("27305"));
        port.clear();
        clickInWindow(controls.okButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(station.channels[3].receiveKhz, 27300);
        QVERIFY(readAll(path_).contains("FREQTIME=27200\n"));

        // Neither OK nor the already-down button refreshes the channel.
        core.onChannelClicked(3);
        QCOMPARE(main.frequencyDisplay->text(), QStringLiteral("ch 16cr"));
        QCOMPARE(core.tuning().receiveKhz, 27150);
        QCOMPARE(core.tuning().transmitKhz, 27150);
        QVERIFY(port.writes().empty());

        // A slider change event selects it again.
        QTest::keyClick(main.tuningSlider, Qt::Key_Right);
        QTest::keyClick(main.tuningSlider, Qt::Key_Left);
        QCOMPARE(main.frequencyDisplay->text(), QStringLiteral("new    "));
        QCOMPARE(core.tuning().receiveKhz, 27300);
        QCOMPARE(core.tuning().transmitKhz, 27305);
    }

    void anIncompleteEditBlocksOkAndCancel() {
        StationState station;
        ChannelDialog dialog(station);
        ChannelControls controls(dialog);
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        clickInWindow(controls.field(12));
        controls.field(12)->setCursorPosition(3);
        QTest::keyClick(controls.field(12), Qt::Key_Backspace);
        QCOMPARE(controls.field(12)->text(), QStringLiteral("27_60"));
        controls.field(12)->setCursorPosition(5);

        ErrorBoxes boxes;
        clickInWindow(controls.okButton);
        clickInWindow(controls.cancelButton);
        QCOMPARE(boxes.texts(), (QStringList{invalidInput, invalidInput}));
        QVERIFY(dialog.isVisible());
        QVERIFY(!controls.fillTimer->isActive());
        QVERIFY(!QFile::exists(path_));
        QCOMPARE(dialog.focusWidget(), controls.field(12));
        QCOMPARE(controls.field(12)->cursorPosition(), 2);

        dialog.activateWindow();
        QTRY_VERIFY(controls.field(12)->hasFocus());
        QTest::keyClick(controls.field(12), Qt::Key_Escape);
        QCOMPARE(controls.field(12)->text(), QStringLiteral("27160"));
        clickInWindow(controls.cancelButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(boxes.texts().size(), 2);
    }
};

QTEST_MAIN(ChannelDialogTest)
#include "channelDialogTest.moc"
