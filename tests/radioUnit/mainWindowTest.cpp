/*
 * Tests the main window on a fresh Station per test. Most tests first run one poll tick by hand
 * through SetUp, then drive the form with QTest clicks and key presses. They then compare the port
 * log (each synthesizer load read back as "rx KHZ"), the display label, button states and saved
 * settings. Station::log clears what it returns, so each call starts a new window of port writes.
 * The layout and buttonClicks tests run once per row of their _data methods.
 */
#include "stationFixture.h"
#include "support/errorBoxes.h"

// The main window: layout, the two tuning modes, OFF, HELP and the display.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void startState();

    void vfoStep();
    void buttonClicks_data();
    void buttonClicks();
    void sliderSelectsChannels();
    void truncatedBandLimits();
    void channelOutOfBand();

    void offSavesTheVfoFrequency();
    void closeBoxSavesNothing();
    void refusedSaveKeepsTheWindow();
    void displayOpensTheModesDialog();
    void helpOpensTheManual();
};

namespace {

// Starts the VFO on 27200 kHz with the default band, as the first tick does.
void SetUp(Station& station) {
    // The fixture stops Timer1, so this runs the first poll by hand; it moves the slider range
    // from 0..5600 to 5400..5490 and loads the start frequency.
    station.tick();
    // Discards the first tick's load so later log checks see only their own writes.
    station.log();
}

// Finds a button by caption rather than object name, because object numbers do not follow caption
// order (M5 is SpeedButton8); returns nullptr when no caption matches.
SpeedButton* ButtonNamed(TForm1& form, const QString& caption) {
    for (SpeedButton* button : form.findChildren<SpeedButton*>()) {
        if (button->caption() == caption) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // Each row gives the object name, exact geometry and expected caption; M5 to M8 map to
    // SpeedButton8, 12, 11 and 10.
    QTest::newRow("M1") << "SpeedButton1" << QRect(0, 0, 23, 22) << "M1";
    QTest::newRow("M2") << "SpeedButton2" << QRect(24, 0, 23, 22) << "M2";
    QTest::newRow("M3") << "SpeedButton3" << QRect(48, 0, 23, 22) << "M3";
    QTest::newRow("M4") << "SpeedButton4" << QRect(72, 0, 23, 22) << "M4";
    QTest::newRow("M5") << "SpeedButton8" << QRect(0, 24, 23, 22) << "M5";
    QTest::newRow("M6") << "SpeedButton12" << QRect(24, 24, 23, 22) << "M6";
    QTest::newRow("M7") << "SpeedButton11" << QRect(48, 24, 23, 22) << "M7";
    QTest::newRow("M8") << "SpeedButton10" << QRect(72, 24, 23, 22) << "M8";
    QTest::newRow("VFO") << "SpeedButton5" << QRect(104, 0, 33, 22) << "VFO";
    QTest::newRow("SCAN") << "SpeedButton9" << QRect(104, 24, 33, 22) << "SCAN";
    QTest::newRow("RX/TX") << "Label2" << QRect(144, 0, 41, 25) << "";
    QTest::newRow("BUSY") << "Label3" << QRect(144, 24, 41, 17) << "";
    QTest::newRow("display") << "Label1" << QRect(184, 0, 169, 41) << "";
    QTest::newRow("OFF") << "SpeedButton6" << QRect(360, 0, 33, 22) << "OFF";
    QTest::newRow("HELP") << "SpeedButton7" << QRect(360, 24, 33, 22) << "HELP";
    QTest::newRow("slider") << "TrackBar1" << QRect(0, 48, 393, 17) << "";
    QTest::newRow("PUSH TO TALK") << "Button1" << QRect(0, 72, 393, 33) << "PUSH TO TALK";
}

void MainWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Station station;
    auto* control = station.form->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QTEST(control->geometry(), "geometry");
    // Only speed buttons, push buttons and labels have a caption to compare; the slider row checks
    // geometry alone.
    if (auto* speed = qobject_cast<SpeedButton*>(control)) {
        QCOMPARE(speed->caption(), caption);
    } else if (auto* push = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(push->text(), caption);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
    }
}

void MainWindowTest::startState() {
    Station station;
    TForm1& form = *station.form;
    // The window must be active for the focus check on Button1 further down to hold.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(form.windowTitle(), QString("ZELVAR "));
    QCOMPARE(form.size(), QSize(393, 105));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.SpeedButton5->isDown());
    QVERIFY(!form.SpeedButton9->isDown());
    for (int k = 1; k <= 8; ++k) {
        QVERIFY(!form.channelButton(k)->isDown());
    }
    for (StationLabel* label : {form.Label1, form.Label2, form.Label3}) {
        QVERIFY(label->text().isEmpty());
        QCOMPARE(label->background(), QColor(0, 255, 255));
        QVERIFY(label->alignment() & Qt::AlignTop);
    }
    QVERIFY(form.Label1->alignment() & Qt::AlignHCenter);
    QCOMPARE(form.Label1->font().pixelSize(), 32);
    QVERIFY(form.Label1->font().bold());
    QCOMPARE(form.Label2->font().pixelSize(), 19);
    QCOMPARE(form.Label3->font().pixelSize(), 13);
    QVERIFY(form.Label3->font().bold());
    QCOMPARE(form.font().pixelSize(), 11);

    // Before the first tick the slider still has its initial 0..5600 range.
    QCOMPARE(form.TrackBar1->minimum(), 0);
    QCOMPARE(form.TrackBar1->maximum(), 5600);
    QCOMPARE(form.TrackBar1->position(), 0);
    QCOMPARE(form.TrackBar1->focusPolicy(), Qt::ClickFocus);
    QVERIFY(form.Button1->hasFocus());
    QCOMPARE(form.Timer1->interval(), 200);
    QCOMPARE(form.VfoPos, 0);
    // Nothing reaches the radio before the first tick.
    QVERIFY(station.recorder.accesses().empty());
}

// With the default band the slider runs 5400 .. 5490; an arrow key moves
// one 5 kHz step and loads, and its release loads the same again.
void MainWindowTest::vfoStep() {
    Station station;
    SetUp(station);
    TForm1& form = *station.form;
    // Positions are kHz / 5: 5400 × 5 = 27000 and 5490 × 5 = 27450.
    QCOMPARE(form.TrackBar1->minimum(), 5400);
    QCOMPARE(form.TrackBar1->maximum(), 5490);

    QTest::keyClick(form.TrackBar1, Qt::Key_Right);
    QCOMPARE(station.log(), QStringList({"rx 27205", "rx 27205"}));
    QCOMPARE(form.Label1->text(), QString("27205"));
    // One step right from 5440 (27200) gives 5441, and 5441 × 5 = 27205.
    QCOMPARE(form.VfoPos, 5441);
    QCOMPARE(form.CurRx, 27205);
    QCOMPARE(form.CurTx, 27205);
    QCOMPARE(station.state.CurName, QString("27205"));
}

void MainWindowTest::buttonClicks_data() {
    QTest::addColumn<QStringList>("before"); // clicked first, log not checked
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");

    // The fixture sets RxFreq[k] = 27000 + 10k, so channel 3 is 27030 and channel 8 is 27080;
    // leaving VFO mode logs channel 8 first.
    QTest::newRow("M3 from VFO: channel 8, then 3")
        << QStringList{} << "M3" << QStringList{"rx 27080", "rx 27030"} << "CH3";
    QTest::newRow("M8 from VFO loads once")
        << QStringList{} << "M8" << QStringList{"rx 27080"} << "CH8";
    QTest::newRow("M1 from M3") << QStringList{"M3"} << "M1" << QStringList{"rx 27010"} << "CH1";
    QTest::newRow("VFO returns to the last frequency")
        << QStringList{"M3"} << "VFO" << QStringList{"rx 27200"} << "27200";
    // "+" tunes to 27205 in VFO mode; after two channel clicks, VFO restores that frequency rather
    // than the start one.
    QTest::newRow("VFO after tuning returns there")
        << QStringList{"+", "M5", "M2"} << "VFO" << QStringList{"rx 27205"} << "27205";
    QTest::newRow("M3 again loads nothing") << QStringList{"M3"} << "M3" << QStringList{} << "CH3";
    QTest::newRow("VFO again loads nothing") << QStringList{} << "VFO" << QStringList{} << "27200";
}

void MainWindowTest::buttonClicks() {
    QFETCH(QStringList, before);
    QFETCH(QString, click);
    Station station;
    SetUp(station);
    TForm1& form = *station.form;
    // A "+" step presses the right arrow on the slider; any other step clicks the button with that
    // caption.
    for (const QString& step : before) {
        if (step == u"+") {
            QTest::keyClick(form.TrackBar1, Qt::Key_Right);
        } else {
            QTest::mouseClick(ButtonNamed(form, step), Qt::LeftButton);
        }
    }
    station.log();

    SpeedButton* clicked = ButtonNamed(form, click);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QTEST(station.log(), "log");
    QTEST(form.Label1->text(), "display");
    // Exactly one of the eight channel buttons and VFO may be down; SCAN is left out of the count.
    QVERIFY(clicked->isDown());
    int down = 0;
    for (int k = 1; k <= 8; ++k) {
        down += form.channelButton(k)->isDown() ? 1 : 0;
    }
    down += form.SpeedButton5->isDown() ? 1 : 0;
    QCOMPARE(down, 1);
}

// In memory mode the slider picks the channel and puts its button down.
void MainWindowTest::sliderSelectsChannels() {
    Station station;
    SetUp(station);
    TForm1& form = *station.form;
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    station.log();

    // In memory mode the slider position is the channel number: 3 becomes 4, which loads 27040 on
    // the press and again on the release.
    QTest::keyClick(form.TrackBar1, Qt::Key_Right);
    QCOMPARE(station.log(), QStringList({"rx 27040", "rx 27040"}));
    QVERIFY(form.SpeedButton4->isDown());
    QVERIFY(!form.SpeedButton3->isDown());
    QCOMPARE(form.Label1->text(), QString("CH4"));
    // TxFreq[4] is 27100 + 40 = 27140.
    QCOMPARE(form.CurTx, 27140);

    // End goes to the maximum position 8, which selects M8 (SpeedButton10).
    QTest::keyClick(form.TrackBar1, Qt::Key_End);
    QVERIFY(form.SpeedButton10->isDown());
    QCOMPARE(form.TrackBar1->position(), 8);
    // The VFO position is the one last used in VFO mode.
    QCOMPARE(form.VfoPos, 5440);
}

void MainWindowTest::truncatedBandLimits() {
    // The limits are not multiples of 5: 27003 / 5 truncates to 5400 and 27448 / 5 to 5489.
    // FreqTime 27449 also gives 5489, so the single load is 5489 × 5 = 27445.
    Station station([](StationState& s) {
        s.FreqMin = 27003;
        s.FreqMax = 27448;
        s.FreqTime = 27449;
    });
    station.tick();
    QCOMPARE(station.form->TrackBar1->minimum(), 5400);
    QCOMPARE(station.form->TrackBar1->maximum(), 5489);
    QCOMPARE(station.log(), QStringList({"rx 27445"}));
    QCOMPARE(station.form->Label1->text(), QString("27445"));
}

// A channel outside the band window selects normally, shows "-ERROR- "
// and leaves the synthesizer where it was.
void MainWindowTest::channelOutOfBand() {
    // Channel 2 receives on 25000 kHz, below the 27000 band floor.
    Station station([](StationState& s) { s.RxFreq[2] = 25000; });
    SetUp(station);
    TForm1& form = *station.form;

    // The only load is channel 8's on leaving VFO mode; channel 2's frequency is never sent.
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    QCOMPARE(station.log(), QStringList({"rx 27080"}));
    QCOMPARE(form.Label1->text(), QString("-ERROR- "));
    QVERIFY(form.SpeedButton2->isDown());
    QCOMPARE(form.CurRx, 25000);
}

void MainWindowTest::offSavesTheVfoFrequency() {
    Station station;
    SetUp(station);
    TForm1& form = *station.form;
    // Left arrow gives 5439 × 5 = 27195; the M4 click then leaves VFO mode before OFF is pressed.
    QTest::keyClick(form.TrackBar1, Qt::Key_Left);
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);

    QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(station.state.FreqTime, 27195);
    // A fresh state reads back what OFF wrote; the fixture points XDG_CONFIG_HOME at its temporary
    // folder.
    StationState saved;
    saved.LoadSettings();
    QCOMPARE(saved.FreqTime, 27195);
    // 27040 is the fixture's receive frequency for channel 4.
    QCOMPARE(saved.RxFreq[4], 27040);
    QCOMPARE(saved.MemoName[4], QString("CH4"));
}

void MainWindowTest::closeBoxSavesNothing() {
    Station station;
    SetUp(station);
    // M2 puts the window in channel mode, where a display click opens form3 instead of form2.
    QTest::mouseClick(station.form->SpeedButton2, Qt::LeftButton);
    QTest::mouseClick(station.form->Label1, Qt::LeftButton);
    QVERIFY(station.form3.isVisible());

    QVERIFY(station.form->close());
    // Closing the window, unlike OFF, writes no settings file.
    QVERIFY(!QFile::exists(station.settingsPath()));
    // The open dialog goes with the main window, which ends the run.
    QVERIFY(!station.form3.isVisible());
    // The VFO frequency is unchanged from the start value of 27200.
    QCOMPARE(station.state.FreqTime, 27200);
}

// A settings folder that cannot be made: the error box, and the window stays.
void MainWindowTest::refusedSaveKeepsTheWindow() {
    Station station;
    SetUp(station);
    // A plain file named "zelvar" sits where the settings folder would go (settingsPath is
    // zelvar/VESKORA.ini), so the folder cannot be created.
    QFile blocker(QDir(station.config.path()).filePath("zelvar"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ErrorBoxes boxes;
    QTest::mouseClick(station.form->SpeedButton6, Qt::LeftButton);
    // Exactly one error box is expected, and its text is shown if the check fails.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().startsWith("Unable to write to"),
             qPrintable(boxes.texts().front()));
    QVERIFY(station.form->isVisible());
}

void MainWindowTest::displayOpensTheModesDialog() {
    Station station;
    SetUp(station);
    TForm1& form = *station.form;

    // In VFO mode a left click on the display opens form2.
    QTest::mouseClick(form.Label1, Qt::LeftButton);
    QVERIFY(station.form2.isVisible());
    QVERIFY(!station.form3.isVisible());
    station.form2.hide();

    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    // After M1, a right click on the display opens nothing; only the left click opens form3.
    QTest::mouseClick(form.Label1, Qt::RightButton);
    QVERIFY(!station.form3.isVisible());
    QTest::mouseClick(form.Label1, Qt::LeftButton);
    QVERIFY(station.form3.isVisible());
    QVERIFY(!station.form2.isVisible());
    QVERIFY(form.isVisible());
}

void MainWindowTest::helpOpensTheManual() {
    Station station;
    // No tick has run, and the manual file does not exist, yet HELP still opens a visible help
    // window without writing to the port.
    QTest::mouseClick(station.form->SpeedButton7, Qt::LeftButton);
    QVERIFY(station.help.window() != nullptr);
    QVERIFY(station.help.window()->isVisible());
    QVERIFY(station.recorder.accesses().empty());
}

// Runs every private slot as a test; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "mainWindowTest.moc"
