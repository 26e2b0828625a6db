// SPDX-License-Identifier: GPL-3.0-or-later
// The band-limits dialog with the real main window: filling, the cross-linked
// sliders, OK in both tuning modes, CANCEL, and the keys and close that do
// nothing.
#include "bandDialog/bandDialog.h"
#include "mainWindow/mainWindow.h"
#include "radio/radioLink.h"
#include "support/mainWindowControls.h"
#include "support/recorderPort.h"
#include "support/windowEvents.h"
#include "widgets/helpViewer.h"
#include "widgets/slider.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

constexpr std::size_t loadBytes = 110; // one synthesizer load

// The dialog's controls, found by their object names.
struct BandControls {
    explicit BandControls(BandDialog& dialog)
        : titleLabel(dialog.findChild<QLabel*>(QStringLiteral("titleLabel"))),
          upperSlider(dialog.findChild<Slider*>(QStringLiteral("upperSlider"))),
          lowerSlider(dialog.findChild<Slider*>(QStringLiteral("lowerSlider"))),
          upperLabel(dialog.findChild<QLabel*>(QStringLiteral("upperLabel"))),
          lowerLabel(dialog.findChild<QLabel*>(QStringLiteral("lowerLabel"))),
          cancelButton(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton"))),
          okButton(dialog.findChild<QPushButton*>(QStringLiteral("okButton"))),
          fillTimer(dialog.findChild<QTimer*>(QStringLiteral("fillTimer"))) {}

    QLabel* titleLabel;
    Slider* upperSlider;
    Slider* lowerSlider;
    QLabel* upperLabel;
    QLabel* lowerLabel;
    QPushButton* cancelButton;
    QPushButton* okButton;
    QTimer* fillTimer;
};

// The main window and the dialog on a recording port. The main window's
// poll timer only ticks when a test calls it.
struct Radio {
    StationState station;
    RecorderPort port;
    RadioLink link{station, port};
    StationCore core{station, link};
    HelpViewer help{QString()};
    MainWindow window{core, help};
    BandDialog dialog{core};
    MainWindowControls main{window, core};
    BandControls band{dialog};

    Radio() {
        window.setDialogs(&dialog, nullptr);
        main.pollTimer->stop();
    }

    // The first poll tick: the VFO set up on the start-up frequency.
    void startVfo() {
        core.onPoll();
        main.pollTimer->stop();
        port.clear();
    }

    std::size_t loads() const { return port.writes().size() / loadBytes; }
};

struct Range {
    int minimum;
    int maximum;
    int position;
    bool operator==(const Range&) const = default;
};

// What QCOMPARE shows of a range, found beside the type.
char* toString(const Range& range) {
    return qstrdup(QByteArray::number(range.minimum) + " .. " + QByteArray::number(range.maximum) +
                   " at " + QByteArray::number(range.position));
}

Range rangeOf(const Slider& slider) {
    return {slider.minimum(), slider.maximum(), slider.position()};
}

} // namespace

Q_DECLARE_METATYPE(Range)

class BandDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;

private slots:
    void init() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QDir(config_.path()).removeRecursively();
    }

    void layoutFocusAndTabOrder() {
        Radio radio;
        BandDialog& dialog = radio.dialog;
        BandControls& band = radio.band;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("frequensy_setup"));
        QCOMPARE(dialog.size(), QSize(393, 136));
        QCOMPARE(band.titleLabel->text(), QStringLiteral("frequensy"));
        QCOMPARE(band.cancelButton->text(), QStringLiteral("CANCEL"));
        QCOMPARE(band.okButton->text(), QStringLiteral("OK"));
        QCOMPARE(rangeOf(*band.upperSlider), (Range{5200, 5600, 5200}));
        QCOMPARE(rangeOf(*band.lowerSlider), (Range{5200, 5600, 5200}));

        QVERIFY(openDialog(dialog));
        const QRect area = dialog.screen()->availableGeometry();
        QVERIFY(qAbs(dialog.geometry().center().x() - area.center().x()) <= 3);
        QTRY_COMPARE(QApplication::focusWidget(), band.upperSlider);
        const QList<QWidget*> expected{band.lowerSlider, band.cancelButton, band.okButton,
                                       band.upperSlider};
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);

        dialog.move(30, 40);
        const QPoint left = dialog.pos();
        dialog.onCancel();
        QVERIFY(openDialog(dialog));
        QCOMPARE(dialog.pos(), left);
    }

    void filledFromTheBandLimits_data() {
        QTest::addColumn<int>("freqMin");
        QTest::addColumn<int>("freqMax");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<Range>("upperRange");
        QTest::addColumn<Range>("lowerRange");

        QTest::newRow("defaults") << 27000 << 27450 << "27450"
                                  << "27000" << Range{5410, 5600, 5490} << Range{5200, 5480, 5400};
        // The lower slider is set first: raising the upper one's minimum moves
        // and relabels it before its own value is set, and then that value is
        // below the new minimum.
        QTest::newRow("lower above upper")
            << 27500 << 26500 << "27550"
            << "27500" << Range{5510, 5600, 5510} << Range{5200, 5500, 5500};
        QTest::newRow("not on 5 kHz steps")
            << 27003 << 27449 << "27445"
            << "27000" << Range{5410, 5600, 5489} << Range{5200, 5479, 5400};
        // The lower slider already stands at its bottom: no change event, so
        // its label stays as designed and the upper minimum is not raised.
        QTest::newRow("beyond the band window")
            << 25000 << 29000 << "28000"
            << "Label2" << Range{5200, 5600, 5600} << Range{5200, 5590, 5200};
    }

    void filledFromTheBandLimits() {
        QFETCH(int, freqMin);
        QFETCH(int, freqMax);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(Range, upperRange);
        QFETCH(Range, lowerRange);
        Radio radio;
        radio.station.bandLowKhz = freqMin;
        radio.station.bandHighKhz = freqMax;
        radio.dialog.onFill();
        QVERIFY(!radio.band.fillTimer->isActive());
        QCOMPARE(radio.band.upperLabel->text(), upper);
        QCOMPARE(radio.band.lowerLabel->text(), lower);
        QCOMPARE(rangeOf(*radio.band.upperSlider), upperRange);
        QCOMPARE(rangeOf(*radio.band.lowerSlider), lowerRange);
        QCOMPARE(radio.band.upperLabel->size(), radio.band.upperLabel->sizeHint());
    }

    void openedWithinTheFirstSecondThenFilledOnce() {
        Radio radio;
        BandDialog& dialog = radio.dialog;
        BandControls& band = radio.band;
        QVERIFY(openDialog(dialog));
        QCOMPARE(band.upperLabel->text(), QStringLiteral("Label1"));
        QCOMPARE(band.lowerLabel->text(), QStringLiteral("Label2"));
        QCOMPARE(band.upperSlider->position(), 5200);
        QCOMPARE(band.lowerSlider->position(), 5200);
        QTRY_VERIFY(!band.fillTimer->isActive());
        QCOMPARE(band.upperLabel->text(), QStringLiteral("27450"));
        QCOMPARE(band.lowerLabel->text(), QStringLiteral("27000"));
    }

    void theSlidersHoldEachOtherBack_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("moves"); // slider (1 upper, 2 lower) and key, in turn
        QTest::addColumn<Range>("upperRange");
        QTest::addColumn<Range>("lowerRange");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");

        QTest::newRow("upper pulled down pins the lower at its bottom")
            << true << "2Home 1Home" << Range{5210, 5600, 5210} << Range{5200, 5200, 5200}
            << "26050"
            << "26000";
        QTest::newRow("lower pushed up to the upper")
            << true << "2End" << Range{5490, 5600, 5490} << Range{5200, 5480, 5480} << "27450"
            << "27400";
        QTest::newRow("upper cannot follow past the lower")
            << true << "2End 1Home 1Left" << Range{5490, 5600, 5490} << Range{5200, 5480, 5480}
            << "27450"
            << "27400";
        // Before the fill the ranges are still the whole window: a minimum
        // above the upper slider's maximum is refused.
        QTest::newRow("unfilled: lower to the top, upper minimum refused")
            << false << "2End" << Range{5200, 5600, 5200} << Range{5200, 5600, 5600} << "Label1"
            << "28000";
        QTest::newRow("unfilled: upper just above the bottom, lower maximum refused")
            << false << "1Right" << Range{5200, 5600, 5201} << Range{5200, 5600, 5200} << "26005"
            << "Label2";
    }

    void theSlidersHoldEachOtherBack() {
        QFETCH(bool, filled);
        QFETCH(QString, moves);
        QFETCH(Range, upperRange);
        QFETCH(Range, lowerRange);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        Radio radio;
        BandDialog& dialog = radio.dialog;
        BandControls& band = radio.band;
        if (filled) {
            dialog.onFill();
        } else {
            band.fillTimer->stop();
        }
        const QHash<QString, Qt::Key> keys{{QStringLiteral("Home"), Qt::Key_Home},
                                           {QStringLiteral("End"), Qt::Key_End},
                                           {QStringLiteral("Left"), Qt::Key_Left},
                                           {QStringLiteral("Right"), Qt::Key_Right}};
        for (const QString& move : moves.split(u' ')) {
            Slider* slider = move.front() == u'1' ? band.upperSlider : band.lowerSlider;
            QTest::keyClick(slider, keys.value(move.mid(1)));
        }
        QCOMPARE(rangeOf(*band.upperSlider), upperRange);
        QCOMPARE(rangeOf(*band.lowerSlider), lowerRange);
        QCOMPARE(band.upperLabel->text(), upper);
        QCOMPARE(band.lowerLabel->text(), lower);
    }

    void okWithTheLowerLimitAboveTheVfoRetunesIt() {
        Radio radio;
        radio.startVfo();
        QCOMPARE(radio.core.tuning().vfoStep, 5440); // 27200
        radio.dialog.onFill();
        QVERIFY(openDialog(radio.dialog));
        radio.band.lowerSlider->setPosition(5460);
        QTest::mouseClick(radio.band.okButton, Qt::LeftButton);
        QVERIFY(!radio.dialog.isVisible());
        QCOMPARE(radio.station.bandLowKhz, 27300);
        QCOMPARE(radio.station.bandHighKhz, 27450);
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{5460, 5490, 5460}));
        QCOMPARE(radio.core.tuning().vfoStep, 5460);
        QCOMPARE(radio.main.frequencyDisplay->text(), QStringLiteral("27300"));
        QVERIFY(radio.loads() >= 1);
        QVERIFY(!QFile::exists(config_.path() + QStringLiteral("/zelvar/VESKORA.ini")));
    }

    void okWithTheLowerLimitAboveTheOldUpperLimit() {
        Radio radio;
        radio.startVfo();
        radio.dialog.onFill();
        radio.band.upperSlider->setPosition(5560); // 27800
        radio.band.lowerSlider->setPosition(5500); // 27500
        radio.dialog.onOk();
        QCOMPARE(radio.station.bandLowKhz, 27500);
        QCOMPARE(radio.station.bandHighKhz, 27800);
        // The new minimum lay above the old maximum and was refused.
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{5400, 5560, 5440}));
        QCOMPARE(radio.loads(), 0u);
        QCOMPARE(radio.core.tuning().vfoStep, 5440);

        // The next tuning event narrows the range and retunes.
        QTest::keyClick(radio.main.tuningSlider, Qt::Key_Right);
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{5500, 5560, 5500}));
        QCOMPARE(radio.core.tuning().vfoStep, 5500);
        QCOMPARE(radio.main.frequencyDisplay->text(), QStringLiteral("27500"));
    }

    void okInMemoryModeOnChannel8() {
        Radio radio;
        radio.startVfo();
        radio.dialog.onFill();
        radio.core.onChannelClicked(8);
        QCOMPARE(radio.main.tuningSlider->position(), 8);
        radio.dialog.onOk();
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{1, 5490, 8}));

        radio.core.onScanClicked(); // SCAN
        radio.port.clear();
        radio.core.onPoll();
        QCOMPARE(radio.loads(), 2u);
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{1, 8, 8}));
        QCOMPARE(radio.main.frequencyDisplay->text(), radio.station.channels[8].name);

        radio.port.clear();
        radio.core.onPoll();
        QCOMPARE(radio.loads(), 1u);
        QCOMPARE(radio.main.tuningSlider->position(), 1);
        QCOMPARE(radio.main.frequencyDisplay->text(), radio.station.channels[1].name);
    }

    void cancelKeepsTheSlidersAndNotTheLimits() {
        Radio radio;
        radio.startVfo();
        radio.dialog.onFill();
        radio.window.onDisplayClicked();
        QVERIFY(QTest::qWaitForWindowExposed(&radio.dialog));
        QTest::keyClick(radio.band.upperSlider, Qt::Key_End);
        QCOMPARE(radio.band.upperLabel->text(), QStringLiteral("28000"));

        // A second click on the display only brings the dialog up again.
        radio.window.onDisplayClicked();
        QVERIFY(radio.dialog.isVisible());
        QCOMPARE(radio.band.upperSlider->position(), 5600);

        QTest::mouseClick(radio.band.cancelButton, Qt::LeftButton);
        QVERIFY(!radio.dialog.isVisible());
        QCOMPARE(radio.station.bandHighKhz, 27450);
        QCOMPARE(rangeOf(*radio.main.tuningSlider), (Range{5400, 5490, 5440}));
        QCOMPARE(radio.loads(), 0u);

        radio.window.onDisplayClicked();
        QVERIFY(radio.dialog.isVisible());
        QCOMPARE(radio.band.upperSlider->position(), 5600);
        QCOMPARE(radio.band.upperLabel->text(), QStringLiteral("28000"));
        radio.dialog.onOk();
        QCOMPARE(radio.station.bandHighKhz, 28000);
    }

    void enterEscapeAndTheWindowManagerCloseDoNothing_data() {
        QTest::addColumn<int>("focus"); // 1, 2: the sliders; 3 CANCEL, 4 OK
        QTest::addColumn<int>("key");
        for (int focus = 1; focus <= 4; ++focus) {
            QTest::addRow("escape on %d", focus) << focus << int(Qt::Key_Escape);
            QTest::addRow("return on %d", focus) << focus << int(Qt::Key_Return);
            QTest::addRow("enter on %d", focus) << focus << int(Qt::Key_Enter);
        }
    }

    void enterEscapeAndTheWindowManagerCloseDoNothing() {
        QFETCH(int, focus);
        QFETCH(int, key);
        Radio radio;
        BandDialog& dialog = radio.dialog;
        BandControls& band = radio.band;
        dialog.onFill();
        QVERIFY(openDialog(dialog));
        QWidget* const targets[] = {band.upperSlider, band.lowerSlider, band.cancelButton,
                                    band.okButton};
        QWidget* target = targets[focus - 1];
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(dialog.isVisible());
        closeFromWindowManager(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(radio.station.bandLowKhz, 27000);
        QCOMPARE(radio.station.bandHighKhz, 27450);
    }
};

QTEST_MAIN(BandDialogTest)
#include "bandDialogTest.moc"
