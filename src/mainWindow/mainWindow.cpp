// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainWindow/mainWindow.h"

#include "radio/synthesizer.h"
#include "radio/tuning.h"
#include "station/stationCore.h"
#include "widgets/announcer.h"
#include "widgets/errorBox.h"
#include "widgets/focusShown.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"
#include "widgets/indicatorLabel.h"
#include "widgets/oncePerPress.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"
#include "widgets/titleBar.h"
#include "widgets/windowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QShortcut>

namespace {

const QColor aqua(0, 255, 255);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);

const QString notBusyText = QStringLiteral("   ");

constexpr int buttonHeight = 22;
constexpr int rowPitch = 24; // the second row of buttons, and the columns of M1 .. M8

} // namespace

MainWindow::MainWindow(StationCore& core, HelpViewer& help, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      core_(core), help_(help) {
    // Whoever sees the window sees whether a radio is behind it.
    setWindowTitle(core_.drivesSimulation() ? QStringLiteral("ZELVAR - simulated radio")
                                            : QStringLiteral("ZELVAR "));
    setFixedSize(393, 105);
    setFont(windowFont(sansSerifFace, 11));
    buildControls();
    nameControlsForScreenReaders();
    announcer_ = new Announcer(*this);
    addFunctionKeys();
    // The window is built: from here on the controls run their handlers.
    connectControls();
    pushToTalk_->setFocus(Qt::OtherFocusReason);
    showKeyboardFocusAlways(*this);
    setTitleBar(*this, TitleBar::SystemMenuMinimise);
    centreOnScreen(*this);
    show();
}

// The focus leaves PUSH TO TALK as the window goes, which is no release:
// the run's end releases.
MainWindow::~MainWindow() {
    pushToTalk_->setOnFocusLost({});
    qApp->removeEventFilter(this);
    core_.setView(nullptr);
}

SpeedButton* MainWindow::addSpeedButton(const QString& caption, const QString& name,
                                        SpeedButtonGroup* group, QRect place) {
    auto* button = new SpeedButton(caption, group, this);
    button->setGeometry(place);
    button->setObjectName(name);
    return button;
}

IndicatorLabel* MainWindow::addIndicator(const QFont& font, Qt::Alignment alignment,
                                         const QString& name, QRect place) {
    auto* label = new IndicatorLabel(font, alignment, this);
    label->setGeometry(place);
    label->setFixedSize(place.size());
    label->setBackground(aqua);
    label->setObjectName(name);
    return label;
}

void MainWindow::buildControls() {
    // M1 .. M4 on the top row, M5 .. M8 below them.
    for (int k = 1; k <= channelCount; ++k) {
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        channelButtons_[static_cast<std::size_t>(k - 1)] =
            addSpeedButton(QStringLiteral("M%1").arg(k), QStringLiteral("channelButton%1").arg(k),
                           &modeGroup_, {column * rowPitch, row * rowPitch, 23, buttonHeight});
    }
    vfoButton_ = addSpeedButton(QStringLiteral("VFO"), QStringLiteral("vfoButton"), &modeGroup_,
                                {104, 0, 33, buttonHeight});
    scanButton_ = addSpeedButton(QStringLiteral("SCAN"), QStringLiteral("scanButton"), &scanGroup_,
                                 {104, rowPitch, 33, buttonHeight});
    vfoButton_->setDown(true);

    transmitIndicator_ = addIndicator(windowFont(sansSerifFace, 19), Qt::AlignLeft,
                                      QStringLiteral("transmitIndicator"), {144, 0, 41, 25});
    busyIndicator_ = addIndicator(windowFont(sansSerifFace, 13, true), Qt::AlignLeft,
                                  QStringLiteral("busyIndicator"), {144, rowPitch, 41, 17});
    frequencyDisplay_ = addIndicator(windowFont(tahomaFace, 32, true), Qt::AlignHCenter,
                                     QStringLiteral("frequencyDisplay"), {184, 0, 169, 41});

    offButton_ = addSpeedButton(QStringLiteral("OFF"), QStringLiteral("offButton"), nullptr,
                                {360, 0, 33, buttonHeight});
    helpButton_ = addSpeedButton(QStringLiteral("HELP"), QStringLiteral("helpButton"), nullptr,
                                 {360, rowPitch, 33, buttonHeight});

    // The slider shows the station's tuning range, which holds its range,
    // position and steps.
    tuningSlider_ = new Slider(this);
    tuningSlider_->setObjectName(QStringLiteral("tuningSlider"));
    tuningSlider_->setGeometry(0, 48, 393, 17);
    tuningSlider_->bindModel(core_.tuningRange());
    tuningSlider_->setTickInterval(20);
    tuningSlider_->setTicksBelow(true);

    pushToTalk_ = new PushToTalkButton(QStringLiteral("PUSH TO TALK"), this);
    pushToTalk_->setObjectName(QStringLiteral("pushToTalk"));
    pushToTalk_->setGeometry(0, 72, 393, 33);
    pushToTalk_->setArrowFocusTarget(tuningSlider_);
}

// Every function has a key that types no character, so that none can key
// the transmitter through PUSH TO TALK by a slip: F1 .. F8 the channels,
// F9 VFO, F10 SCAN, F11 the display, F12 HELP, Shift+F12 OFF. Each acts
// once per press: a held F10 would toggle SCAN on every repeat.
void MainWindow::addFunctionKeys() {
    auto* oncePerPress = new OncePerPress(this);
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key) {
        oncePerPress->addKey(key);
    }
    auto key = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [action = std::move(action)] { guarded(action); });
    };
    for (int k = 1; k <= channelCount; ++k) {
        key(QKeySequence(Qt::Key_F1 + (k - 1)), [this, k] { core_.onChannelClicked(k); });
    }
    key(QKeySequence(Qt::Key_F9), [this] { core_.onVfoClicked(); });
    key(QKeySequence(Qt::Key_F10), [this] { core_.onScanClicked(); });
    key(QKeySequence(Qt::Key_F11), [this] { onDisplayClicked(); });
    key(QKeySequence(Qt::Key_F12), [this] { onHelpClicked(); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { onOffClicked(); });
}

void MainWindow::connectControls() {
    for (int k = 1; k <= channelCount; ++k) {
        channelButtons_[static_cast<std::size_t>(k - 1)]->setOnClick(
            [this, k] { core_.onChannelClicked(k); });
    }
    vfoButton_->setOnClick([this] { core_.onVfoClicked(); });
    scanButton_->setOnClick([this] { core_.onScanClicked(); });
    offButton_->setOnClick([this] { onOffClicked(); });
    helpButton_->setOnClick([this] { onHelpClicked(); });
    frequencyDisplay_->setOnClick([this] { onDisplayClicked(); });
    pushToTalk_->setOnPress([this](const TalkInput& input) {
        core_.onPushToTalkPressed(input.device == TalkInput::Device::Key
                                      ? TransmitHolder::key(input.code)
                                      : TransmitHolder::mouseButton(input.code));
    });
    pushToTalk_->setOnRelease([this](const TalkInput&) { core_.onPushToTalkReleased(); });
    pushToTalk_->setOnFocusLost([this] { core_.onPushToTalkFocusLost(); });
    core_.setView(this);
    qApp->installEventFilter(this);
}

void MainWindow::setDialogs(QWidget* bandDialog, QWidget* channelDialog) {
    bandDialog_ = bandDialog;
    channelDialog_ = channelDialog;
}

void MainWindow::setDialogMaker(std::function<void()> makeDialogs) {
    makeDialogs_ = std::move(makeDialogs);
}

void MainWindow::showDisplay(const QString& text) {
    frequencyDisplay_->setText(text);
    describeDisplay();
}

// A button put down by program runs no handler. The slider tells a screen
// reader its value in kHz in VFO mode and the channel's number in memory
// mode, from before the range and the position change.
void MainWindow::showModeButton(int selection) {
    if (selection == StationCore::vfoSelected) {
        vfoButton_->setDown(true);
        tuningSlider_->setAccessibleValueFactor(synthesizer::stepKhz);
    } else {
        channelButtons_[static_cast<std::size_t>(selection - 1)]->setDown(true);
        tuningSlider_->setAccessibleValueFactor(1);
    }
}

void MainWindow::showTransmitting(bool transmitting) {
    transmitIndicator_->setBackground(transmitting ? red : aqua);
    transmitIndicator_->setText(transmitting ? QStringLiteral("TX-") : QStringLiteral("RX-"));
    announce(transmitIndicator_,
             transmitting ? QStringLiteral("Transmitting") : QStringLiteral("Receiving"));
}

void MainWindow::showBusy(bool busy) {
    busyIndicator_->setBackground(busy ? yellow : aqua);
    busyIndicator_->setText(busy ? QStringLiteral("BUSY") : notBusyText);
    announce(busyIndicator_,
             busy ? QStringLiteral("Channel busy") : QStringLiteral("Channel free"));
}

// A click on SCAN has put the button as it is already: what is said goes by
// what was said last.
void MainWindow::showScanning(bool scanning) {
    scanButton_->setDown(scanning);
    if (scanning != scanningSaid_) {
        scanningSaid_ = scanning;
        announcer_->announce(scanButton_,
                             scanning ? QStringLiteral("Scan on") : QStringLiteral("Scan off"));
    }
}

// The slider's name follows the tuning; what is spoken of it is its value.
void MainWindow::showTuned() {
    if (core_.vfoMode()) {
        name(tuningSlider_,
             QStringLiteral("Tuning, %1 kHz").arg(tuning::khzOfVfoStep(core_.tuning().vfoStep)));
    } else {
        name(tuningSlider_,
             QStringLiteral("Tuning, memory channel %1").arg(core_.currentChannel()));
    }
}

// The window stops claiming anything of the radio and says why, in a box
// that waits for nobody, so that OFF, the close box and the signals still
// end the run.
void MainWindow::showPortLost(const QString& message) {
    setWindowTitle(QStringLiteral("ZELVAR - port lost"));
    auto* box = new QMessageBox(QMessageBox::Critical,
                                applicationTitle(QCoreApplication::applicationFilePath()),
                                errorBoxText(message), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("portLostBox"));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void MainWindow::onDisplayClicked() {
    if (bandDialog_ == nullptr && channelDialog_ == nullptr && makeDialogs_) {
        makeDialogs_();
    }
    QWidget* dialog = core_.vfoMode() ? bandDialog_ : channelDialog_;
    if (dialog == nullptr) {
        return;
    }
    // A dialog minimised by the window manager comes back as it was.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::onHelpClicked() {
    help_.openContents();
}

void MainWindow::onOffClicked() {
    core_.saveSettingsAtOff();
    close();
}

// Closing the main window ends the run, even with a dialog open: the dialogs
// go with it, so the main window is the last one to close. A keyed
// transmitter is released as the run ends, not by the window going away.
void MainWindow::closeEvent(QCloseEvent* event) {
    core_.beginShutdown();
    for (QWidget* dialog : {bandDialog_, channelDialog_}) {
        if (dialog != nullptr) {
            dialog->hide();
        }
    }
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        guarded([this] { core_.onKeyboardLost(); });
    }
    QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationDeactivate) {
        guarded([this] { core_.onKeyboardLost(); });
    }
    return QWidget::eventFilter(watched, event);
}
