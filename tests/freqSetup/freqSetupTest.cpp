// The band-limits dialog with the real main window: filling, the cross-linked
// sliders, OK in both tuning modes, CANCEL, and the keys and close that do
// nothing.
#include "freqSetup/freqSetup.h"
#include "main/helpViewer.h"
#include "radioLink/radioLink.h"
#include "radioLink/recorderPort.h"
#include "radioUnit/radioUnit.h"
#include "radioUnit/trackBar.h"
#include "support/windowEvents.h"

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

// loads() divides the recorded write count by this with integer division, so 220 bytes count as 2
// loads and a partial load beyond them is not counted.
constexpr std::size_t LoadBytes = 110; // one synthesizer load

// The main window and the dialog on a recording port. The main window's
// poll timer only ticks when a test calls it.
struct Radio {
    StationState station;
    RecorderPort port;
    // The members are built in declaration order, and link, form1 and form2 each take references
    // to members above them, so reordering these lines would hand a constructor an object not yet
    // built.
    RadioLink link{station, port};
    HelpViewer help{QString()};
    TForm1 form1{station, link, help};
    TForm2 form2{station, form1};

    Radio() {
        // form2 becomes the dialog that form1's display click opens;
        // cancelKeepsTheSlidersAndNotTheLimits relies on this wiring through Label1Click.
        form1.setDialogs(&form2, nullptr);
        // With the timer stopped, VfoPos and the port's writes change only through calls a test
        // makes, so the loads() counts below are exact.
        form1.Timer1->stop();
    }

    // The first poll tick: the VFO set up on FreqTime.
    void startVfo() {
        form1.Timer1Timer();
        // Stopped again after the tick so that only the one tick the test asked for runs.
        form1.Timer1->stop();
        // Cleared so loads() afterwards counts only what the test's own actions write.
        port.clear();
    }

    std::size_t loads() const { return port.writes().size() / LoadBytes; }
};

// The three slider values compared as one, so a failing QCOMPARE prints the whole slider state at
// once.
struct Range {
    int minimum;
    int maximum;
    int position;
    bool operator==(const Range&) const = default;
};

Range RangeOf(const TrackBar& slider) {
    return {slider.minimum(), slider.maximum(), slider.position()};
}

} // namespace

namespace QTest {
// QCOMPARE prints mismatched Range values through this, e.g. "5200 .. 5600 at 5200"; QTest frees
// the returned buffer, so it is allocated with qstrdup.
template <> char* toString(const Range& range) {
    return qstrdup(QByteArray::number(range.minimum) + " .. " + QByteArray::number(range.maximum) +
                   " at " + QByteArray::number(range.position));
}
} // namespace QTest

// Needed so Range can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Range)

class FreqSetupTest : public QObject {
    Q_OBJECT

private:
    // init points XDG_CONFIG_HOME here, so settings the code under test writes land in this
    // directory and the test can look for them.
    QTemporaryDir config_;

private slots:
    void init() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // Removes whatever a previous test function or data row wrote, so each one starts with no
        // saved settings.
        QDir(config_.path()).removeRecursively();
    }

    void layoutFocusAndTabOrder() {
        Radio radio;
        TForm2& form = radio.form2;
        QCOMPARE(form.windowTitle(), QStringLiteral("frequensy_setup"));
        QCOMPARE(form.size(), QSize(393, 136));
        QCOMPARE(form.Label3->text(), QStringLiteral("frequensy"));
        QCOMPARE(form.Button1->text(), QStringLiteral("CANCEL"));
        QCOMPARE(form.Button2->text(), QStringLiteral("OK"));
        // Before any fill, both sliders cover the whole window 5200 .. 5600 and sit at its bottom.
        QCOMPARE(RangeOf(*form.TrackBar1), (Range{5200, 5600, 5200}));
        QCOMPARE(RangeOf(*form.TrackBar2), (Range{5200, 5600, 5200}));

        QVERIFY(Open(form));
        const QRect area = form.screen()->availableGeometry();
        // The three pixels allow for rounding when the dialog is centred on an odd-sized screen.
        QVERIFY(qAbs(form.geometry().center().x() - area.center().x()) <= 3);
        // QTRY because focus arrives only after the window is activated.
        QTRY_COMPARE(QApplication::focusWidget(), form.TrackBar1);
        // Four Tab presses from TrackBar1 cycle through all four controls and end back on
        // TrackBar1.
        const QList<QWidget*> expected{form.TrackBar2, form.Button1, form.Button2, form.TrackBar1};
        QList<QWidget*> visited;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);

        // After CANCEL and reopening, the dialog keeps the position the user moved it to and is
        // not centred again.
        form.move(30, 40);
        const QPoint left = form.pos();
        form.Button1Click();
        QVERIFY(Open(form));
        QCOMPARE(form.pos(), left);
    }

    void filledFromTheBandLimits_data() {
        // Positions are kHz divided by 5, and each slider stays 10 steps (50 kHz) clear of the
        // other; the beyond-window row clamps 25000/5 = 5000 up to 5200 and 29000/5 = 5800 down to
        // 5600, so the lower maximum is 5600 - 10 = 5590.
        QTest::addColumn<int>("freqMin");
        QTest::addColumn<int>("freqMax");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<Range>("upperRange");
        QTest::addColumn<Range>("lowerRange");

        // 27450/5 = 5490 and 27000/5 = 5400; the upper minimum is 5400 + 10 = 5410 and the lower
        // maximum is 5490 - 10 = 5480.
        QTest::newRow("defaults") << 27000 << 27450 << "27450"
                                  << "27000" << Range{5410, 5600, 5490} << Range{5200, 5480, 5400};
        // The lower slider is set first: raising the upper one's minimum moves
        // and relabels it before its own value is set, and then that value is
        // below the new minimum.
        QTest::newRow("lower above upper")
            << 27500 << 26500 << "27550"
            << "27500" << Range{5510, 5600, 5510} << Range{5200, 5500, 5500};
        // Integer division truncates: 27003/5 = 5400 shows 27000, and 27449/5 = 5489 shows 27445,
        // so the lower maximum is 5489 - 10 = 5479.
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
        radio.station.FreqMin = freqMin;
        radio.station.FreqMax = freqMax;
        // Calls the fill directly rather than waiting; the check that the timer is inactive
        // afterwards shows the fill runs only once.
        radio.form2.Timer1Timer();
        QVERIFY(!radio.form2.Timer1.isActive());
        QCOMPARE(radio.form2.Label1->text(), upper);
        QCOMPARE(radio.form2.Label2->text(), lower);
        QCOMPARE(RangeOf(*radio.form2.TrackBar1), upperRange);
        QCOMPARE(RangeOf(*radio.form2.TrackBar2), lowerRange);
        // The label is resized to fit its new text, not left at the design size of "Label1".
        QCOMPARE(radio.form2.Label1->size(), radio.form2.Label1->sizeHint());
    }

    // Shown before any fill, so the labels still carry their design text; form2's own timer then
    // does the fill, with no direct call.
    void openedWithinTheFirstSecondThenFilledOnce() {
        Radio radio;
        TForm2& form = radio.form2;
        QVERIFY(Open(form));
        QCOMPARE(form.Label1->text(), QStringLiteral("Label1"));
        QCOMPARE(form.Label2->text(), QStringLiteral("Label2"));
        QCOMPARE(form.TrackBar1->position(), 5200);
        QCOMPARE(form.TrackBar2->position(), 5200);
        QTRY_VERIFY(!form.Timer1.isActive());
        QCOMPARE(form.Label1->text(), QStringLiteral("27450"));
        QCOMPARE(form.Label2->text(), QStringLiteral("27000"));
    }

    void theSlidersHoldEachOtherBack_data() {
        QTest::addColumn<bool>("filled");
        // e.g. "2End 1Home" presses End on the lower slider, then Home on the upper one.
        QTest::addColumn<QString>("moves"); // slider (1 upper, 2 lower) and key, in turn
        QTest::addColumn<Range>("upperRange");
        QTest::addColumn<Range>("lowerRange");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");

        // Lower Home goes to 5200 (26000), which lowers the upper minimum to 5210; upper Home then
        // goes to 5210 (26050), which caps the lower maximum at 5210 - 10 = 5200.
        QTest::newRow("upper pulled down pins the lower at its bottom")
            << true << "2Home 1Home" << Range{5210, 5600, 5210} << Range{5200, 5200, 5200}
            << "26050"
            << "26000";
        // Lower End reaches its maximum 5480 (27400), raising the upper minimum to 5490, which
        // also carries the upper slider up to 5490.
        QTest::newRow("lower pushed up to the upper")
            << true << "2End" << Range{5490, 5600, 5490} << Range{5200, 5480, 5480} << "27450"
            << "27400";
        // After the lower slider reaches 5480, Home and Left on the upper slider cannot take it
        // below 5490.
        QTest::newRow("upper cannot follow past the lower")
            << true << "2End 1Home 1Left" << Range{5490, 5600, 5490} << Range{5200, 5480, 5480}
            << "27450"
            << "27400";
        // Before the fill the ranges are still the whole window: a minimum
        // above the upper slider's maximum is refused.
        QTest::newRow("unfilled: lower to the top, upper minimum refused")
            << false << "2End" << Range{5200, 5600, 5200} << Range{5200, 5600, 5600} << "Label1"
            << "28000";
        // Upper Right goes to 5201 (26005); the lower maximum would be 5191, below its minimum
        // 5200, so it is refused and the lower label keeps its design text.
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
        TForm2& form = radio.form2;
        if (filled) {
            form.Timer1Timer();
        } else {
            // Stopping form2's timer keeps the fill from running while the keys are pressed.
            form.Timer1.stop();
        }
        const QHash<QString, Qt::Key> keys{{QStringLiteral("Home"), Qt::Key_Home},
                                           {QStringLiteral("End"), Qt::Key_End},
                                           {QStringLiteral("Left"), Qt::Key_Left},
                                           {QStringLiteral("Right"), Qt::Key_Right}};
        for (const QString& move : moves.split(u' ')) {
            // The first character picks the slider ('1' is the upper one, anything else the lower
            // one); the rest names the key.
            TrackBar* slider = move.front() == u'1' ? form.TrackBar1 : form.TrackBar2;
            // An unknown key name gives a default-constructed Qt::Key from QHash::value.
            QTest::keyClick(slider, keys.value(move.mid(1)));
        }
        QCOMPARE(RangeOf(*form.TrackBar1), upperRange);
        QCOMPARE(RangeOf(*form.TrackBar2), lowerRange);
        QCOMPARE(form.Label1->text(), upper);
        QCOMPARE(form.Label2->text(), lower);
    }

    void okWithTheLowerLimitAboveTheVfoRetunesIt() {
        Radio radio;
        radio.startVfo();
        // 5440 * 5 = 27200.
        QCOMPARE(radio.form1.VfoPos, 5440); // 27200
        radio.form2.Timer1Timer();
        QVERIFY(Open(radio.form2));
        // 5460 is 27300 kHz, above the VFO's 27200, so OK must move the VFO up to the new bottom.
        radio.form2.TrackBar2->setPosition(5460);
        QTest::mouseClick(radio.form2.Button2, Qt::LeftButton);
        QVERIFY(!radio.form2.isVisible());
        QCOMPARE(radio.station.FreqMin, 27300);
        QCOMPARE(radio.station.FreqMax, 27450);
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{5460, 5490, 5460}));
        QCOMPARE(radio.form1.VfoPos, 5460);
        QCOMPARE(radio.form1.Label1->text(), QStringLiteral("27300"));
        QVERIFY(radio.loads() >= 1);
        // OK changes the limits in memory but writes no settings file into the config directory.
        QVERIFY(!QFile::exists(config_.path() + QStringLiteral("/zelvar/VESKORA.ini")));
    }

    void okWithTheLowerLimitAboveTheOldUpperLimit() {
        Radio radio;
        radio.startVfo();
        radio.form2.Timer1Timer();
        // Upper at 5560 and lower at 5500; 5500 lies above the old main slider maximum 5490.
        radio.form2.TrackBar1->setPosition(5560); // 27800
        radio.form2.TrackBar2->setPosition(5500); // 27500
        radio.form2.Button2Click();
        QCOMPARE(radio.station.FreqMin, 27500);
        QCOMPARE(radio.station.FreqMax, 27800);
        // The new minimum lay above the old maximum and was refused.
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{5400, 5560, 5440}));
        QCOMPARE(radio.loads(), 0u);
        QCOMPARE(radio.form1.VfoPos, 5440);

        // The next tuning event narrows the range and retunes.
        QTest::keyClick(radio.form1.TrackBar1, Qt::Key_Right);
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{5500, 5560, 5500}));
        QCOMPARE(radio.form1.VfoPos, 5500);
        QCOMPARE(radio.form1.Label1->text(), QStringLiteral("27500"));
    }

    void okInMemoryModeOnChannel8() {
        Radio radio;
        radio.startVfo();
        radio.form2.Timer1Timer();
        // Puts the main window into memory mode on channel 8, so its slider now selects a channel.
        radio.form1.SpeedButton10->setDown(true);
        radio.form1.SpeedButton10Click();
        QCOMPARE(radio.form1.TrackBar1->position(), 8);
        radio.form2.Button2Click();
        // In memory mode OK sets only the slider maximum from the band (27450 / 5 = 5490); the
        // minimum and the channel position stay as they were.
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{1, 5490, 8}));

        radio.form1.SpeedButton9->setDown(true); // SCAN
        radio.port.clear();
        // In SCAN mode the tick shrinks the slider to the 8 channels and writes two loads.
        radio.form1.Timer1Timer();
        QCOMPARE(radio.loads(), 2u);
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{1, 8, 8}));
        QCOMPARE(radio.form1.Label1->text(), radio.station.MemoName[8]);

        radio.port.clear();
        // The next tick moves the scan from channel 8 to channel 1 with a single load.
        radio.form1.Timer1Timer();
        QCOMPARE(radio.loads(), 1u);
        QCOMPARE(radio.form1.TrackBar1->position(), 1);
        QCOMPARE(radio.form1.Label1->text(), radio.station.MemoName[1]);
    }

    void cancelKeepsTheSlidersAndNotTheLimits() {
        Radio radio;
        radio.startVfo();
        radio.form2.Timer1Timer();
        radio.form1.Label1Click();
        QVERIFY(QTest::qWaitForWindowExposed(&radio.form2));
        // End takes the upper slider to 5600, shown as 5600 * 5 = 28000.
        QTest::keyClick(radio.form2.TrackBar1, Qt::Key_End);
        QCOMPARE(radio.form2.Label1->text(), QStringLiteral("28000"));

        // A second click on the display only brings the dialog up again.
        radio.form1.Label1Click();
        QVERIFY(radio.form2.isVisible());
        QCOMPARE(radio.form2.TrackBar1->position(), 5600);

        QTest::mouseClick(radio.form2.Button1, Qt::LeftButton);
        QVERIFY(!radio.form2.isVisible());
        QCOMPARE(radio.station.FreqMax, 27450);
        QCOMPARE(RangeOf(*radio.form1.TrackBar1), (Range{5400, 5490, 5440}));
        // CANCEL leaves the band, the main slider and the radio as they were, yet the dialog
        // slider keeps 5600, and a later OK applies it.
        QCOMPARE(radio.loads(), 0u);

        radio.form1.Label1Click();
        QVERIFY(radio.form2.isVisible());
        QCOMPARE(radio.form2.TrackBar1->position(), 5600);
        QCOMPARE(radio.form2.Label1->text(), QStringLiteral("28000"));
        radio.form2.Button2Click();
        QCOMPARE(radio.station.FreqMax, 28000);
    }

    void enterEscapeAndTheWindowManagerCloseDoNothing_data() {
        // Four focus targets times three keys give twelve rows.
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
        TForm2& form = radio.form2;
        form.Timer1Timer();
        QVERIFY(Open(form));
        QWidget* const targets[] = {form.TrackBar1, form.TrackBar2, form.Button1, form.Button2};
        // The focus column counts from 1, so it is shifted to index the array.
        QWidget* target = targets[focus - 1];
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(form.isVisible());
        CloseFromWindowManager(form);
        QVERIFY(form.isVisible());
        // Neither Return or Enter on OK nor any other of these keys applied the sliders: the
        // limits are still the defaults.
        QCOMPARE(radio.station.FreqMin, 27000);
        QCOMPARE(radio.station.FreqMax, 27450);
    }
};

QTEST_MAIN(FreqSetupTest)
#include "freqSetupTest.moc"
