// The channel-memory dialog: filling, storing and saving the eight channels,
// what stops OK, CANCEL and the close box.
#include "memoSetup/memoSetup.h"
#include "main/helpViewer.h"
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioUnit/radioUnit.h"
#include "radioUnit/trackBar.h"
#include "support/errorBoxes.h"
#include "support/files.h"
#include "support/windowEvents.h"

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

const QString InvalidInput =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes.");

// Clicks into field n, selects all and types text.
void Retype(TForm3& form, int n, const QString& text) {
    ClickInWindow(form.field(n));
    form.field(n)->selectAll();
    QTest::keyClicks(form.field(n), text);
}

} // namespace

class MemoSetupTest : public QObject {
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
        TForm3 form(station);
        form.Timer1Timer();
        QCOMPARE(form.windowTitle(), QStringLiteral("memoSetup"));
        QCOMPARE(form.size(), QSize(401, 275));
        QCOMPARE(form.MaskEdit10->parentWidget(), &form);
        QCOMPARE(form.MaskEdit10->geometry(), QRect(144, 72, 65, 21));
        QCOMPARE(form.MaskEdit18->parentWidget(), form.Panel1);
        QCOMPARE(form.MaskEdit18->geometry(), QRect(200, 64, 65, 21));
        QCOMPARE(form.Button1->text(), QStringLiteral("OK"));
        QCOMPARE(form.Button2->text(), QStringLiteral("CANCEL"));

        QVERIFY(Open(form));
        QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
        QList<QWidget*> expected{form.Button2};
        for (int n = 1; n <= 24; ++n) {
            if (n != 10) {
                expected << form.field(n);
            }
        }
        expected << form.MaskEdit10 << form.Button1;
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);
    }

    void placedInTheMiddleFirstThenWhereLeft() {
        StationState station;
        TForm3 form(station);
        QVERIFY(Open(form));
        const QRect area = form.screen()->availableGeometry();
        // Within the width of the window frame.
        QVERIFY(qAbs(form.geometry().center().x() - area.center().x()) <= 3);
        QVERIFY(qAbs(form.geometry().center().y() - area.center().y()) <= 3);
        form.move(40, 50);
        const QPoint left = form.pos();
        form.hide();
        QVERIFY(Open(form));
        QCOMPARE(form.pos(), left);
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
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        QTRY_COMPARE(QApplication::focusWidget(), form.Button1);
        QTest::keyClick(form.Button1, Qt::Key(key));
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists(path_));
    }

    void openedWithinTheFirstSecondThenFilled() {
        StationState station;
        station.MemoName[3] = QStringLiteral("a_b");
        station.RxFreq[5] = 2720;
        TForm3 form(station);
        QVERIFY(form.Timer1.isActive());
        QVERIFY(Open(form));
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(form.field(k)->text(), QStringLiteral("_______"));
            QCOMPARE(form.field(k)->fieldText(), QStringLiteral("       "));
            QCOMPARE(form.field(8 + k)->text(), QStringLiteral("2____"));
            QCOMPARE(form.field(16 + k)->text(), QStringLiteral("2____"));
        }
        QTRY_VERIFY(!form.Timer1.isActive());
        QCOMPARE(form.MaskEdit1->text(), QStringLiteral("ch_1_cr"));
        QCOMPARE(form.MaskEdit3->text(), QStringLiteral("a_b____"));
        QCOMPARE(form.MaskEdit9->text(), QStringLiteral("26960"));
        QCOMPARE(form.MaskEdit13->text(), QStringLiteral("2720_"));
        QCOMPARE(form.MaskEdit24->text(), QStringLiteral("27220"));
    }

    void okStoresAndSaves() {
        StationState station;
        station.FreqTime = 27300;
        station.FreqMin = 26500;
        station.FreqMax = 27800;
        station.MemoName[2] = QStringLiteral("a_b");
        station.MemoName[3] = QStringLiteral("longername");
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        Retype(form, 1, QStringLiteral("abc"));
        Retype(form, 9, QStringLiteral("27005"));
        Retype(form, 24, QStringLiteral("26555"));
        ErrorBoxes boxes;
        ClickInWindow(form.Button1);
        QVERIFY(boxes.texts().isEmpty());
        QVERIFY(!form.isVisible());

        QCOMPARE(station.MemoName[1], QStringLiteral("abc    "));
        QCOMPARE(station.MemoName[2], QStringLiteral("a b    "));
        QCOMPARE(station.MemoName[3], QStringLiteral("longern"));
        QCOMPARE(station.MemoName[4], QStringLiteral("ch 17cr"));
        QCOMPARE(station.RxFreq[1], 27005);
        QCOMPARE(station.TxFreq[8], 26555);
        QCOMPARE(station.FreqTime, 27300);

        const QByteArray file = ReadAll(path_);
        QVERIFY2(file.contains("FREQTIME=27300\n"), file);
        QVERIFY(file.contains("FREQMAX=27800\n"));
        QVERIFY(file.contains("FREQMIN=26500\n"));
        QVERIFY(file.contains("M1=abc    \n"));
        QVERIFY(file.contains("M2=a b    \n"));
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
            station.RxFreq[channel] = stored;
        } else {
            station.TxFreq[channel] = stored;
        }
        TForm3 form(station);
        form.Timer1Timer();
        // What OK has stored shows against these.
        for (int k = 1; k <= 8; ++k) {
            station.MemoName[k] = QStringLiteral("old");
            station.RxFreq[k] = 1;
            station.TxFreq[k] = 1;
        }
        QVERIFY(Open(form));
        ErrorBoxes boxes;
        ClickInWindow(form.Button1);
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(form.isVisible());
        QVERIFY(!QFile::exists(path_));

        const StationState defaults;
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(station.MemoName[k], defaults.MemoName[k]);
            QCOMPARE(station.RxFreq[k], 8 + k < bad ? defaults.RxFreq[k] : 1);
            QCOMPARE(station.TxFreq[k], 16 + k < bad ? defaults.TxFreq[k] : 1);
        }
    }

    void aRefusedSaveKeepsTheDialogOpen() {
        QFile blocker(config_.path() + QStringLiteral("/zelvar"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        StationState station;
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        Retype(form, 1, QStringLiteral("new"));
        ErrorBoxes boxes;
        ClickInWindow(form.Button1);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Unable to write to ") + path_ + u'.'});
        QVERIFY(form.isVisible());
        QCOMPARE(station.MemoName[1], QStringLiteral("new    "));
    }

    void cancelThrowsTheEditsAwayASecondLater() {
        StationState station;
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        Retype(form, 1, QStringLiteral("zz"));
        Retype(form, 20, QStringLiteral("26000"));
        ClickInWindow(form.Button2);
        QVERIFY(!form.isVisible());
        QVERIFY(form.Timer1.isActive());
        QCOMPARE(station.MemoName[1], QStringLiteral("ch 1 cr"));
        QCOMPARE(form.MaskEdit1->text(), QStringLiteral("zz_____"));
        QTRY_VERIFY(!form.Timer1.isActive());
        QCOMPARE(form.MaskEdit1->text(), QStringLiteral("ch_1_cr"));
        QCOMPARE(form.MaskEdit20->text(), QStringLiteral("27160"));
        QVERIFY(!QFile::exists(path_));
    }

    void theCloseBoxHidesAndKeepsTheEdits() {
        StationState station;
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        Retype(form, 2, QStringLiteral("kept"));
        CloseFromWindowManager(form);
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Timer1.isActive());
        QVERIFY(Open(form));
        QCOMPARE(form.MaskEdit2->text(), QStringLiteral("kept___"));
        QCOMPARE(station.MemoName[2], QStringLiteral("ch 9 ce"));
    }

    void okLeavesTheCurrentChannelAsItWas() {
        StationState station;
        RecorderPort port;
        RadioLink link(station, port);
        HelpViewer help{QString()};
        TForm1 form1(station, link, help);
        TForm3 form(station);
        form1.setDialogs(nullptr, &form);
        form1.Timer1->stop();
        form1.Timer1Timer(); // the VFO set up on 27200
        QTest::keyClick(form1.TrackBar1, Qt::Key_Right);
        QCOMPARE(form1.VfoPos, 5441);
        form1.SpeedButton3->setDown(true);
        form1.SpeedButton3Click();
        QCOMPARE(form1.Label1->text(), QStringLiteral("ch 16cr"));
        form.Timer1Timer();

        form1.Label1Click();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        Retype(form, 3, QStringLiteral("new"));
        Retype(form, 11, QStringLiteral("27300"));
        Retype(form, 19, QStringLiteral("27305"));
        port.clear();
        ClickInWindow(form.Button1);
        QVERIFY(!form.isVisible());
        QCOMPARE(station.RxFreq[3], 27300);
        QVERIFY(ReadAll(path_).contains("FREQTIME=27200\n"));

        // Neither OK nor the already-down button refreshes the channel.
        form1.SpeedButton3Click();
        QCOMPARE(form1.Label1->text(), QStringLiteral("ch 16cr"));
        QCOMPARE(form1.CurRx, 27150);
        QCOMPARE(form1.CurTx, 27150);
        QVERIFY(port.writes().empty());

        // A slider change event selects it again.
        QTest::keyClick(form1.TrackBar1, Qt::Key_Right);
        QTest::keyClick(form1.TrackBar1, Qt::Key_Left);
        QCOMPARE(form1.Label1->text(), QStringLiteral("new    "));
        QCOMPARE(form1.CurRx, 27300);
        QCOMPARE(form1.CurTx, 27305);
    }

    void anIncompleteEditBlocksOkAndCancel() {
        StationState station;
        TForm3 form(station);
        form.Timer1Timer();
        QVERIFY(Open(form));
        ClickInWindow(form.MaskEdit12);
        form.MaskEdit12->setCursorPosition(3);
        QTest::keyClick(form.MaskEdit12, Qt::Key_Backspace);
        QCOMPARE(form.MaskEdit12->text(), QStringLiteral("27_60"));
        form.MaskEdit12->setCursorPosition(5);

        ErrorBoxes boxes;
        ClickInWindow(form.Button1);
        ClickInWindow(form.Button2);
        QCOMPARE(boxes.texts(), (QStringList{InvalidInput, InvalidInput}));
        QVERIFY(form.isVisible());
        QVERIFY(!form.Timer1.isActive());
        QVERIFY(!QFile::exists(path_));
        QCOMPARE(form.focusWidget(), form.MaskEdit12);
        QCOMPARE(form.MaskEdit12->cursorPosition(), 2);

        form.activateWindow();
        QTRY_VERIFY(form.MaskEdit12->hasFocus());
        QTest::keyClick(form.MaskEdit12, Qt::Key_Escape);
        QCOMPARE(form.MaskEdit12->text(), QStringLiteral("27160"));
        ClickInWindow(form.Button2);
        QVERIFY(!form.isVisible());
        QCOMPARE(boxes.texts().size(), 2);
    }
};

QTEST_MAIN(MemoSetupTest)
#include "memoSetupTest.moc"
