// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/stationSettings.h"
#include "support/errorBoxes.h"
#include "support/stationFixture.h"
#include "support/windowEvents.h"

// The main window on the station core: layout, the controls reaching the
// core (the tuning rules themselves are the core's, tested there), OFF,
// HELP and the display.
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

    void offSavesTheVfoFrequency();
    void closeBoxSavesNothing();
    void refusedSaveKeepsTheWindow();
    void displayOpensTheModesDialog();
    void helpOpensTheManual();
    void theIndicatorsStayLegibleUnderADarkTheme();
    void functionKeys_data();
    void functionKeys();
    void theTooltipsSayTheKeys_data();
    void theTooltipsSayTheKeys();
};

namespace {

// Starts the VFO on 27200 kHz with the default band, as the first tick does.
void setUp(Station& station) {
    // The first tick sets up the VFO; the log is read here only to discard the startup entries, so
    // later log() comparisons see only what the test does afterwards.
    station.tick();
    station.log();
}

// Searches all SpeedButtons under the window by caption and returns the first match, or nullptr
// when none has that caption.
SpeedButton* buttonNamed(MainWindow& window, const QString& caption) {
    for (SpeedButton* button : window.findChildren<SpeedButton*>()) {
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
    // Channel buttons sit in two rows of four, 24 px apart across and down, each 23 x 22.
    QTest::newRow("M1") << "channelButton1" << QRect(0, 0, 23, 22) << "M1";
    QTest::newRow("M2") << "channelButton2" << QRect(24, 0, 23, 22) << "M2";
    QTest::newRow("M3") << "channelButton3" << QRect(48, 0, 23, 22) << "M3";
    QTest::newRow("M4") << "channelButton4" << QRect(72, 0, 23, 22) << "M4";
    QTest::newRow("M5") << "channelButton5" << QRect(0, 24, 23, 22) << "M5";
    QTest::newRow("M6") << "channelButton6" << QRect(24, 24, 23, 22) << "M6";
    QTest::newRow("M7") << "channelButton7" << QRect(48, 24, 23, 22) << "M7";
    QTest::newRow("M8") << "channelButton8" << QRect(72, 24, 23, 22) << "M8";
    QTest::newRow("VFO") << "vfoButton" << QRect(104, 0, 33, 22) << "VFO";
    QTest::newRow("SCAN") << "scanButton" << QRect(104, 24, 33, 22) << "SCAN";
    QTest::newRow("RX/TX") << "transmitIndicator" << QRect(144, 0, 41, 25) << "";
    QTest::newRow("BUSY") << "busyIndicator" << QRect(144, 24, 41, 17) << "";
    QTest::newRow("display") << "frequencyDisplay" << QRect(184, 0, 169, 41) << "";
    QTest::newRow("OFF") << "offButton" << QRect(360, 0, 33, 22) << "OFF";
    QTest::newRow("HELP") << "helpButton" << QRect(360, 24, 33, 22) << "HELP";
    QTest::newRow("slider") << "tuningSlider" << QRect(0, 48, 393, 17) << "";
    QTest::newRow("PUSH TO TALK") << "pushToTalk" << QRect(0, 72, 393, 33) << "PUSH TO TALK";
}

void MainWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Station station;
    auto* control = station.window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // QTEST compares with this row's "geometry" column by name.
    QTEST(control->geometry(), "geometry");
    // The caption is checked through whichever of these widget types the control is; for the
    // slider only the geometry is checked.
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
    MainWindow& window = *station.window;
    MainWindowControls& controls = *station.controls;
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(window.windowTitle(), QString("ZELVAR "));
    QCOMPARE(window.size(), QSize(393, 105));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(controls.vfoButton->isDown());
    QVERIFY(!controls.scanButton->isDown());
    for (int k = 1; k <= 8; ++k) {
        QVERIFY(!controls.channel(k)->isDown());
    }
    for (IndicatorLabel* label :
         {controls.frequencyDisplay, controls.transmitIndicator, controls.busyIndicator}) {
        QVERIFY(label->text().isEmpty());
        // All three indicators start empty on the same aqua background.
        QCOMPARE(label->background(), QColor(0, 255, 255));
        QVERIFY(label->alignment() & Qt::AlignTop);
    }
    QVERIFY(controls.frequencyDisplay->alignment() & Qt::AlignHCenter);
    QCOMPARE(controls.frequencyDisplay->font().pixelSize(), 32);
    QVERIFY(controls.frequencyDisplay->font().bold());
    QCOMPARE(controls.transmitIndicator->font().pixelSize(), 19);
    QCOMPARE(controls.busyIndicator->font().pixelSize(), 13);
    QVERIFY(controls.busyIndicator->font().bold());
    QCOMPARE(window.font().pixelSize(), 11);

    QCOMPARE(controls.tuningSlider->minimum(), 0);
    QCOMPARE(controls.tuningSlider->maximum(), 5600);
    QCOMPARE(controls.tuningSlider->position(), 0);
    // ClickFocus keeps Tab from landing on the slider; the keyboard stays with PUSH TO TALK.
    QCOMPARE(controls.tuningSlider->focusPolicy(), Qt::ClickFocus);
    QVERIFY(controls.pushToTalk->hasFocus());
    QCOMPARE(controls.pollTimer->interval(), 200);
    // Before the first tick the slider still runs 0 .. 5600 at position 0, and no VFO step has
    // been set.
    QCOMPARE(station.core.tuning().vfoStep, 0);
    // Nothing reaches the radio before the first tick.
    QVERIFY(station.recorder.accesses().empty());
}

// With the default band the slider runs 5400 .. 5490; an arrow key moves
// one 5 kHz step and loads, and its release loads the same again.
void MainWindowTest::vfoStep() {
    Station station;
    setUp(station);
    MainWindowControls& controls = *station.controls;
    QCOMPARE(controls.tuningSlider->minimum(), 5400);
    QCOMPARE(controls.tuningSlider->maximum(), 5490);

    QTest::keyClick(controls.tuningSlider, Qt::Key_Right);
    // Press and release each log a receive at 27205 kHz.
    QCOMPARE(station.log(), QStringList({"rx 27205", "rx 27205"}));
    QCOMPARE(controls.frequencyDisplay->text(), QString("27205"));
    // One step right from 5440 gives 5441, and 5441 * 5 = 27205.
    QCOMPARE(station.core.tuning().vfoStep, 5441);
    QCOMPARE(station.core.tuning().receiveKhz, 27205);
    QCOMPARE(station.core.tuning().transmitKhz, 27205);
    QCOMPARE(station.state.displayText, QString("27205"));
}

void MainWindowTest::buttonClicks_data() {
    // Entries are captions to click, except "+", which presses Right on the slider.
    QTest::addColumn<QStringList>("before"); // clicked first, log not checked
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("display");

    QTest::newRow("M3 from VFO: channel 8, then 3")
        << QStringList{} << "M3" << QStringList{"rx 27080", "rx 27030"} << "CH3";
    // "+" moves the VFO to 27205; after two channel clicks, VFO returns to that tuned frequency
    // rather than the start one.
    QTest::newRow("VFO after tuning returns there")
        << QStringList{"+", "M5", "M2"} << "VFO" << QStringList{"rx 27205"} << "27205";
}

void MainWindowTest::buttonClicks() {
    QFETCH(QStringList, before);
    QFETCH(QString, click);
    Station station;
    setUp(station);
    MainWindow& window = *station.window;
    MainWindowControls& controls = *station.controls;
    for (const QString& step : before) {
        if (step == u"+") {
            QTest::keyClick(controls.tuningSlider, Qt::Key_Right);
        } else {
            QTest::mouseClick(buttonNamed(window, step), Qt::LeftButton);
        }
    }
    // Read only to drop the entries made by the steps in before.
    station.log();

    SpeedButton* clicked = buttonNamed(window, click);
    QTest::mouseClick(clicked, Qt::LeftButton);
    QTEST(station.log(), "log");
    QTEST(controls.frequencyDisplay->text(), "display");
    QVERIFY(clicked->isDown());
    // Counts the pressed buttons among the eight channels and VFO; exactly one must be down, the
    // one just clicked.
    int down = 0;
    for (int k = 1; k <= 8; ++k) {
        down += controls.channel(k)->isDown() ? 1 : 0;
    }
    down += controls.vfoButton->isDown() ? 1 : 0;
    QCOMPARE(down, 1);
}

// In memory mode the slider picks the channel and puts its button down.
void MainWindowTest::sliderSelectsChannels() {
    Station station;
    setUp(station);
    MainWindowControls& controls = *station.controls;
    QTest::mouseClick(controls.channel(3), Qt::LeftButton);
    station.log();

    QTest::keyClick(controls.tuningSlider, Qt::Key_Right);
    QCOMPARE(station.log(), QStringList({"rx 27040", "rx 27040"}));
    QVERIFY(controls.channel(4)->isDown());
    QVERIFY(!controls.channel(3)->isDown());
    QCOMPARE(controls.frequencyDisplay->text(), QString("CH4"));
    // The transmit frequency of a channel is held apart from its receive frequency.
    QCOMPARE(station.core.tuning().transmitKhz, 27140);

    QTest::keyClick(controls.tuningSlider, Qt::Key_End);
    QVERIFY(controls.channel(8)->isDown());
    // In memory mode End stops at channel 8, the slider's maximum there.
    QCOMPARE(controls.tuningSlider->position(), 8);
    // The VFO position is the one last used in VFO mode.
    QCOMPARE(station.core.tuning().vfoStep, 5440);
}

void MainWindowTest::offSavesTheVfoFrequency() {
    Station station;
    setUp(station);
    MainWindow& window = *station.window;
    MainWindowControls& controls = *station.controls;
    // Left takes the VFO to 5439, that is 27195 kHz, before switching to channel 4.
    QTest::keyClick(controls.tuningSlider, Qt::Key_Left);
    QTest::mouseClick(controls.channel(4), Qt::LeftButton);

    QTest::mouseClick(controls.offButton, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    // OFF saves the VFO frequency even though a channel was active when it was pressed.
    QCOMPARE(station.state.startKhz, 27195);
    StationState saved;
    // Reads the file back into a fresh StationState, so these checks see what was written and not
    // the live state.
    loadSettings(saved);
    QCOMPARE(saved.startKhz, 27195);
    QCOMPARE(saved.channels[4].receiveKhz, 27040);
    QCOMPARE(saved.channels[4].name, QString("CH4"));
}

void MainWindowTest::closeBoxSavesNothing() {
    Station station;
    setUp(station);
    QTest::mouseClick(station.controls->channel(2), Qt::LeftButton);
    QTest::mouseClick(station.controls->frequencyDisplay, Qt::LeftButton);
    QVERIFY(station.channelDialog.isVisible());

    QVERIFY(station.window->close());
    // Closing through the window's close box writes no settings file, and startKhz keeps the start
    // value 27200.
    QVERIFY(!QFile::exists(station.settingsPath()));
    // The open dialog goes with the main window, which ends the run.
    QVERIFY(!station.channelDialog.isVisible());
    QCOMPARE(station.state.startKhz, 27200);
}

// A settings folder that cannot be made: the error box, and the window stays.
void MainWindowTest::refusedSaveKeepsTheWindow() {
    Station station;
    setUp(station);
    // A plain file named zelvar stands where the settings folder must be created, so making the
    // folder fails.
    QFile blocker(QDir(station.config.path()).filePath("zelvar"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ErrorBoxes boxes;
    QTest::mouseClick(station.controls->offButton, Qt::LeftButton);
    // Exactly one error box is shown, and the window stays open instead of closing as OFF
    // otherwise does.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().startsWith("Unable to write to"),
             qPrintable(boxes.texts().front()));
    QVERIFY(station.window->isVisible());
}

void MainWindowTest::displayOpensTheModesDialog() {
    Station station;
    setUp(station);
    MainWindow& window = *station.window;
    MainWindowControls& controls = *station.controls;

    // In VFO mode the display opens the band dialog.
    QTest::mouseClick(controls.frequencyDisplay, Qt::LeftButton);
    QVERIFY(station.bandDialog.isVisible());
    QVERIFY(!station.channelDialog.isVisible());
    station.bandDialog.hide();

    QTest::mouseClick(controls.channel(1), Qt::LeftButton);
    // A right click on the display opens nothing.
    QTest::mouseClick(controls.frequencyDisplay, Qt::RightButton);
    QVERIFY(!station.channelDialog.isVisible());
    // In memory mode the display opens the channel dialog instead of the band one.
    QTest::mouseClick(controls.frequencyDisplay, Qt::LeftButton);
    QVERIFY(station.channelDialog.isVisible());
    QVERIFY(!station.bandDialog.isVisible());
    QVERIFY(window.isVisible());
}

void MainWindowTest::helpOpensTheManual() {
    Station station;
    QTest::mouseClick(station.controls->helpButton, Qt::LeftButton);
    QVERIFY(findHelpWindow() != nullptr);
    QVERIFY(findHelpWindow()->isVisible());
    // HELP touches the radio not at all, even before the first tick.
    QVERIFY(station.recorder.accesses().empty());
}

namespace {

// The share of the label's pixels that are light (all channels above 200),
// and that are dark (all below 80).
std::pair<double, double> lightAndDark(QWidget* label) {
    // Works on the rendered pixels, so it measures what is drawn rather than the palette the label
    // holds.
    const QImage image = label->grab().toImage();
    int light = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            light += colour.red() > 200 && colour.green() > 200 && colour.blue() > 200 ? 1 : 0;
            dark += colour.red() < 80 && colour.green() < 80 && colour.blue() < 80 ? 1 : 0;
        }
    }
    // Both counts are shares of all pixels, e.g. 50 light pixels in a 100 x 50 grab give 0.01.
    const double all = image.width() * image.height();
    return {light / all, dark / all};
}

} // namespace

// A dark theme's text is light; on the fixed aqua, yellow and red it would be
// barely legible, so the indicators keep black text.
void MainWindowTest::theIndicatorsStayLegibleUnderADarkTheme() {
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    // Application-wide, so it is restored at the end to keep the later tests on the original
    // palette.
    QApplication::setPalette(dark);
    {
        Station station;
        station.recorder.setRestingStatus(0x80); // busy
        station.tick();
        MainWindowControls& controls = *station.controls;
        QCOMPARE(controls.busyIndicator->text(), QStringLiteral("BUSY"));
        for (QWidget* label : std::initializer_list<QWidget*>{
                 controls.frequencyDisplay, controls.transmitIndicator, controls.busyIndicator}) {
            const auto [lightShare, darkShare] = lightAndDark(label);
            // No light pixel at all, so no white theme text is drawn on the indicators.
            QVERIFY2(lightShare == 0, qPrintable(label->objectName()));
            // More than 2% dark pixels shows the black text really is drawn, not just missing.
            QVERIFY2(darkShare > 0.02, qPrintable(label->objectName()));
        }
    }
    QApplication::setPalette(light);
}

void MainWindowTest::functionKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("down"); // the button down afterwards
    QTest::addColumn<QStringList>("log");
    QTest::newRow("F3: channel 3")
        << int(Qt::Key_F3) << "M3" << QStringList{"rx 27080", "rx 27030", "rx 27030", "port 0x00"};
    QTest::newRow("F8: channel 8")
        << int(Qt::Key_F8) << "M8" << QStringList{"rx 27080", "rx 27080", "port 0x00"};
    QTest::newRow("F9: VFO") << int(Qt::Key_F9) << "VFO" << QStringList{"rx 27200", "port 0x00"};
}

// The function keys on PUSH TO TALK reach the buttons without keying the
// transmitter; their release is a release like any key's.
void MainWindowTest::functionKeys() {
    QFETCH(int, key);
    QFETCH(QString, down);
    Station station;
    setUp(station);
    // The key events reach PUSH TO TALK only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
    QTest::keyClick(station.controls->pushToTalk, Qt::Key(key));
    QTEST(station.log(), "log");
    QVERIFY(buttonNamed(*station.window, down)->isDown());
    // The function key did not key the transmitter.
    QVERIFY(!station.state.transmitting);
}

void MainWindowTest::theTooltipsSayTheKeys_data() {
    QTest::addColumn<QString>("control"); // object name
    QTest::addColumn<QString>("key");
    // With the seven controls below, this gives fifteen rows.
    for (int k = 1; k <= 8; ++k) {
        QTest::addRow("M%d", k) << QStringLiteral("channelButton%1").arg(k)
                                << QStringLiteral("F%1").arg(k);
    }
    QTest::newRow("VFO") << "vfoButton"
                         << "F9";
    QTest::newRow("SCAN") << "scanButton"
                          << "F10";
    QTest::newRow("the display") << "frequencyDisplay"
                                 << "F11";
    QTest::newRow("HELP") << "helpButton"
                          << "F12";
    QTest::newRow("OFF") << "offButton"
                         << "Shift+F12";
    QTest::newRow("the slider") << "tuningSlider"
                                << "arrow key";
    QTest::newRow("PUSH TO TALK") << "pushToTalk"
                                  << "a key or a mouse button";
}

void MainWindowTest::theTooltipsSayTheKeys() {
    QFETCH(QString, control);
    QFETCH(QString, key);
    Station station;
    auto* widget = station.window->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // The tooltip need only contain the key; on failure the whole tooltip text is printed.
    QVERIFY2(widget->toolTip().contains(key), qPrintable(widget->toolTip()));
}

QTEST_MAIN(MainWindowTest)
#include "mainWindowTest.moc"
