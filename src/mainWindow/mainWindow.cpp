// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainWindow/mainWindow.h"

#include "radio/tuning.h"
#include "settings/stationSettings.h"
#include "widgets/errorBox.h"
#include "widgets/fonts.h"
#include "widgets/helpViewer.h"
#include "widgets/indicatorLabel.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"
#include "widgets/windowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QTimer>

namespace {

const QColor aqua(0, 255, 255);
const QColor red(255, 0, 0);
const QColor yellow(255, 255, 0);

const QString notBusyText = QStringLiteral("   ");

constexpr int pollMs = 200;
constexpr int buttonHeight = 22;
constexpr int rowPitch = 24; // the second row of buttons, and the columns of M1 .. M8

} // namespace

MainWindow::MainWindow(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      station_(station), link_(link), help_(help) {
    setWindowTitle(QStringLiteral("ZELVAR "));
    setFixedSize(393, 105);
    setFont(windowFont(sansSerifFace, 11));

    auto speedButton = [this](const QString& caption, const QString& name, SpeedButtonGroup* group,
                              int left, int top, int width) {
        auto* button = new SpeedButton(caption, group, this);
        button->setGeometry(left, top, width, buttonHeight);
        button->setObjectName(name);
        return button;
    };
    // M1 .. M4 on the top row, M5 .. M8 below them.
    for (int k = 1; k <= channelCount; ++k) {
        const int column = (k - 1) % 4;
        const int row = (k - 1) / 4;
        channelButtons_[static_cast<std::size_t>(k - 1)] =
            speedButton(QStringLiteral("M%1").arg(k), QStringLiteral("channelButton%1").arg(k),
                        &modeGroup_, column * rowPitch, row * rowPitch, 23);
    }
    vfoButton_ =
        speedButton(QStringLiteral("VFO"), QStringLiteral("vfoButton"), &modeGroup_, 104, 0, 33);
    scanButton_ = speedButton(QStringLiteral("SCAN"), QStringLiteral("scanButton"), &scanGroup_,
                              104, rowPitch, 33);
    vfoButton_->setDown(true);

    auto indicator = [this](const QFont& font, Qt::Alignment alignment, const char* name,
                            QRect place) {
        auto* label = new IndicatorLabel(font, alignment, this);
        label->setGeometry(place);
        label->setFixedSize(place.size());
        label->setBackground(aqua);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    transmitIndicator_ = indicator(windowFont(sansSerifFace, 19), Qt::AlignLeft,
                                   "transmitIndicator", {144, 0, 41, 25});
    busyIndicator_ = indicator(windowFont(sansSerifFace, 13, true), Qt::AlignLeft, "busyIndicator",
                               {144, rowPitch, 41, 17});
    frequencyDisplay_ = indicator(windowFont(tahomaFace, 32, true), Qt::AlignHCenter,
                                  "frequencyDisplay", {184, 0, 169, 41});

    offButton_ =
        speedButton(QStringLiteral("OFF"), QStringLiteral("offButton"), nullptr, 360, 0, 33);
    helpButton_ = speedButton(QStringLiteral("HELP"), QStringLiteral("helpButton"), nullptr, 360,
                              rowPitch, 33);

    tuningSlider_ = new Slider(this);
    tuningSlider_->setObjectName(QStringLiteral("tuningSlider"));
    tuningSlider_->setGeometry(0, 48, 393, 17);
    tuningSlider_->setMinimum(0);
    tuningSlider_->setMaximum(5600);
    tuningSlider_->setPosition(0);
    tuningSlider_->setLineStep(1);
    tuningSlider_->setPageStep(2);
    tuningSlider_->setTickInterval(20);
    tuningSlider_->setTicksBelow(true);

    pushToTalk_ = new PushToTalkButton(QStringLiteral("PUSH TO TALK"), this);
    pushToTalk_->setObjectName(QStringLiteral("pushToTalk"));
    pushToTalk_->setGeometry(0, 72, 393, 33);
    pushToTalk_->setArrowFocusTarget(tuningSlider_);

    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("pollTimer"));
    pollTimer_->setInterval(pollMs);

    // What a screen reader says of each control; the indicators, the display
    // and the slider say what they show, and change their names with it.
    setAccessibleName(QStringLiteral("ZELVAR"));
    for (int k = 1; k <= channelCount; ++k) {
        SpeedButton* button = channelButtons_[static_cast<std::size_t>(k - 1)];
        button->setAccessibleName(QStringLiteral("Memory channel %1").arg(k));
        button->setAccessibleDescription(QStringLiteral("F%1").arg(k));
    }
    vfoButton_->setAccessibleName(QStringLiteral("VFO"));
    vfoButton_->setAccessibleDescription(QStringLiteral("Tunes the band in 5 kHz steps. F9"));
    scanButton_->setAccessibleName(QStringLiteral("Scan"));
    scanButton_->setAccessibleDescription(
        QStringLiteral("Steps through the band or the channels, holding on a busy one. F10"));
    offButton_->setAccessibleName(QStringLiteral("Off"));
    offButton_->setAccessibleDescription(QStringLiteral("Saves the settings and quits. Shift+F12"));
    helpButton_->setAccessibleName(QStringLiteral("Help"));
    helpButton_->setAccessibleDescription(QStringLiteral("Opens the manual. F12"));
    frequencyDisplay_->setAccessibleDescription(
        QStringLiteral("Opens the band limits (VFO) or the channels (memory). F11"));
    pushToTalk_->setAccessibleName(QStringLiteral("Push to talk"));
    pushToTalk_->setAccessibleDescription(QStringLiteral(
        "Transmits while a key or a mouse button is held on it; letting go receives"));
    announce(transmitIndicator_, QStringLiteral("Receive or transmit"));
    announce(busyIndicator_, QStringLiteral("Channel busy or free"));
    announce(frequencyDisplay_, QStringLiteral("Frequency display"));
    announce(tuningSlider_, QStringLiteral("Tuning"));

    // Every function has a key that types no character, so that none can key
    // the transmitter through PUSH TO TALK by a slip: F1 .. F8 the channels,
    // F9 VFO, F10 SCAN, F11 the display, F12 HELP, Shift+F12 OFF.
    auto key = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [action = std::move(action)] { guarded(action); });
    };
    for (int k = 1; k <= channelCount; ++k) {
        key(QKeySequence(Qt::Key_F1 + (k - 1)), [this, k] { clickChannel(k); });
    }
    key(QKeySequence(Qt::Key_F9), [this] { clickVfo(); });
    key(QKeySequence(Qt::Key_F10), [this] { scanButton_->click(); });
    key(QKeySequence(Qt::Key_F11), [this] { onDisplayClicked(); });
    key(QKeySequence(Qt::Key_F12), [this] { helpButton_->click(); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { offButton_->click(); });

    // The window is built: from here on the controls run their handlers.
    tuningSlider_->setOnChange([this] { onTuningChanged(); });
    for (int k = 1; k <= channelCount; ++k) {
        channelButtons_[static_cast<std::size_t>(k - 1)]->setOnClick(
            [this, k] { onChannelClicked(k); });
    }
    vfoButton_->setOnClick([this] { onVfoClicked(); });
    offButton_->setOnClick([this] { onOffClicked(); });
    helpButton_->setOnClick([this] { onHelpClicked(); });
    frequencyDisplay_->setOnClick([this] { onDisplayClicked(); });
    pushToTalk_->setOnPress([this](TalkInput) { onPushToTalkPressed(); });
    pushToTalk_->setOnRelease([this](TalkInput) { onPushToTalkReleased(); });
    connect(pollTimer_, &QTimer::timeout, this, [this] { guarded([&] { onPoll(); }); });
    link_.setHooks(this);
    qApp->installEventFilter(this);

    pollTimer_->start();
    pushToTalk_->setFocus(Qt::OtherFocusReason);
    centreOnScreen(*this);
    show();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    link_.setHooks(nullptr);
}

void MainWindow::setDialogs(QWidget* bandDialog, QWidget* channelDialog) {
    bandDialog_ = bandDialog;
    channelDialog_ = channelDialog;
}

void MainWindow::setDialogMaker(std::function<void()> makeDialogs) {
    makeDialogs_ = std::move(makeDialogs);
}

void MainWindow::showOnDisplay(const QString& text) {
    frequencyDisplay_->setText(text);
    describeDisplay();
}

// The accessible name changes with what the control shows, so that a screen
// reader announces it.
void MainWindow::announce(QWidget* control, const QString& name) {
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
    }
}

void MainWindow::describeDisplay() {
    const QString text = frequencyDisplay_->text();
    if (text.isEmpty()) {
        return;
    }
    if (text == QStringLiteral("-ERROR- ")) {
        announce(frequencyDisplay_, QStringLiteral("Error: outside the band 26000 to 28000 kHz"));
    } else if (vfoMode()) {
        announce(frequencyDisplay_, QStringLiteral("Frequency %1 kHz").arg(text));
    } else {
        announce(frequencyDisplay_,
                 QStringLiteral("Memory channel %1, %2").arg(currentChannel_).arg(text.trimmed()));
    }
}

// The radio may be on the air with nobody able to tell: the window stops
// claiming anything of it and says why, in a box that waits for nobody, so
// that OFF, the close box and the signals still end the run.
void MainWindow::portFailed(const QString& message) {
    pollTimer_->stop();
    showReceiving();
    showNotBusy();
    setWindowTitle(QStringLiteral("ZELVAR - port lost"));
    auto* box = new QMessageBox(QMessageBox::Critical,
                                applicationTitle(QCoreApplication::applicationFilePath()),
                                errorBoxText(message), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("portLostBox"));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Enabling a running timer leaves its period alone; disabling and enabling
// again starts a new one. A lost port is not polled any more.
void MainWindow::setPollTimerEnabled(bool enabled) {
    if (link_.portHasFailed() || !enabled) {
        pollTimer_->stop();
    } else if (!pollTimer_->isActive()) {
        pollTimer_->start();
    }
}

bool MainWindow::vfoMode() const {
    return vfoButton_->isDown();
}

void MainWindow::selectVfoRange() {
    tuningSlider_->setMinimum(tuning::vfoStepOf(station_.bandLowKhz));
    tuningSlider_->setMaximum(tuning::vfoStepOf(station_.bandHighKhz));
}

void MainWindow::selectChannelRange() {
    tuningSlider_->setMinimum(tuning::firstChannel);
    tuningSlider_->setMaximum(tuning::lastChannel);
}

void MainWindow::onTuningChanged() {
    if (vfoMode()) {
        // Narrowing the range may move the position and run this again,
        // nested, before the steps below.
        selectVfoRange();
        const int32_t step = tuningSlider_->position();
        const int32_t khz = tuning::khzOfVfoStep(step);
        station_.displayText = QString::number(khz);
        tuning_ = {step, khz, khz};
        announce(tuningSlider_, QStringLiteral("Tuning, %1 kHz").arg(khz));
        link_.loadSynthesizer(khz);
        return;
    }
    selectChannelRange();
    const int k = tuningSlider_->position();
    if (k >= tuning::firstChannel && k <= tuning::lastChannel) {
        channelButtons_[static_cast<std::size_t>(k - 1)]->setDown(true);
        currentChannel_ = k;
        const Channel& channel = station_.channels[k];
        station_.displayText = channel.name;
        tuning_.receiveKhz = channel.receiveKhz;
        tuning_.transmitKhz = channel.transmitKhz;
    }
    announce(tuningSlider_, QStringLiteral("Tuning, memory channel %1").arg(currentChannel_));
    showOnDisplay(station_.displayText);
    link_.loadSynthesizer(tuning_.receiveKhz);
}

void MainWindow::onChannelClicked(int channel) {
    selectChannelRange();
    tuningSlider_->setPosition(channel);
}

void MainWindow::onVfoClicked() {
    selectVfoRange();
    tuningSlider_->setPosition(tuning_.vfoStep);
}

void MainWindow::onDisplayClicked() {
    if (bandDialog_ == nullptr && channelDialog_ == nullptr && makeDialogs_) {
        makeDialogs_();
    }
    QWidget* dialog = vfoMode() ? bandDialog_ : channelDialog_;
    if (dialog == nullptr) {
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::onHelpClicked() {
    help_.helpCommand(HelpViewer::helpContents, 0);
}

void MainWindow::onOffClicked() {
    const int32_t startKhz = tuning::khzOfVfoStep(tuning_.vfoStep);
    station_.startKhz = startKhz;
    saveSettings(station_, startKhz);
    close();
}

void MainWindow::showReceiving() {
    transmitIndicator_->setBackground(aqua);
    transmitIndicator_->setText(QStringLiteral("RX-"));
    announce(transmitIndicator_, QStringLiteral("Receiving"));
}

void MainWindow::showNotBusy() {
    busyIndicator_->setBackground(aqua);
    busyIndicator_->setText(notBusyText);
    announce(busyIndicator_, QStringLiteral("Channel free"));
}

void MainWindow::onPoll() {
    if (tuning_.vfoStep == 0) {
        // The first tick sets the VFO up on the start-up frequency.
        tuning_.vfoStep = tuning::vfoStepOf(station_.startKhz);
        tuningSlider_->setPosition(tuning::vfoStepOf(station_.startKhz));
        transmitIndicator_->setText(QStringLiteral("RX-"));
        announce(transmitIndicator_, QStringLiteral("Receiving"));
    }
    if (link_.busy()) {
        busyIndicator_->setBackground(yellow);
        busyIndicator_->setText(QStringLiteral("BUSY"));
        announce(busyIndicator_, QStringLiteral("Channel busy"));
        return;
    }
    showNotBusy();
    if (scanButton_->isDown()) {
        if (tuningSlider_->position() == tuningSlider_->maximum()) {
            tuningSlider_->setPosition(tuningSlider_->minimum());
        } else {
            tuningSlider_->setPosition(tuningSlider_->position() + 1);
        }
    }
}

void MainWindow::onPushToTalkPressed(KeyOwner owner) {
    if (link_.portHasFailed()) {
        return; // nothing can key the radio, and the window does not pretend
    }
    const bool onTheAir = station_.transmitting;
    keyOwner_ = owner;
    // A remote client keying a transmitter already on takes it over as it
    // is: loading the transmit frequency again would drop the transmit line.
    if (owner == KeyOwner::Remote && onTheAir) {
        return;
    }
    if (scanButton_->isDown()) {
        scanButton_->setDown(false);
    }
    station_.transmitting = true;
    transmitIndicator_->setBackground(red);
    transmitIndicator_->setText(QStringLiteral("TX-"));
    announce(transmitIndicator_, QStringLiteral("Transmitting"));
    link_.loadSynthesizer(tuning_.transmitKhz);
    link_.setTransmit(station_.transmitting ? 1 : 0);
    setPollTimerEnabled(false);
    showNotBusy();
}

void MainWindow::onPushToTalkReleased() {
    keyOwner_ = KeyOwner::None;
    station_.transmitting = false;
    showReceiving();
    link_.loadSynthesizer(tuning_.receiveKhz);
    link_.setTransmit(station_.transmitting ? 1 : 0);
    setPollTimerEnabled(true);
}

void MainWindow::clickVfo() {
    vfoButton_->click();
}

void MainWindow::clickChannel(int channel) {
    if (channel >= tuning::firstChannel && channel <= tuning::lastChannel) {
        channelButtons_[static_cast<std::size_t>(channel - 1)]->click();
    }
}

void MainWindow::tuneVfo(int32_t khz) {
    tuningSlider_->setPosition(tuning::vfoStepOf(khz));
}

// Closing the main window ends the run, even with a dialog open: the dialogs
// go with it, so the main window is the last one to close.
void MainWindow::closeEvent(QCloseEvent* event) {
    // The run ends here; a keyed transmitter is released as the run ends,
    // not by the handlers of the window going away.
    closing_ = true;
    for (QWidget* dialog : {bandDialog_, channelDialog_}) {
        if (dialog != nullptr) {
            dialog->hide();
        }
    }
    event->accept();
}

// A key or a mouse button holding PUSH TO TALK sends its release to
// whichever window has the keyboard or the pointer grab when it is let go.
// Losing them to another window while transmitting (one of the dialogs, the
// help window, an error box, another program) therefore counts as the
// release, or nothing would unkey. A transmitter a remote client keyed is
// that client's to release.
void MainWindow::releaseOnLostKeyboard() {
    if (station_.transmitting && keyOwner_ == KeyOwner::PushToTalk && !closing_) {
        guarded([&] { onPushToTalkReleased(); });
    }
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        releaseOnLostKeyboard();
    }
    QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationDeactivate) {
        releaseOnLostKeyboard();
    }
    return QWidget::eventFilter(watched, event);
}
