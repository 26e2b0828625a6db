// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's controls are called and say: to a screen reader,
// their names and descriptions, and each change as it comes; to the eye,
// the tooltips.
#include "mainWindow/mainWindow.h"

#include "station/stationCore.h"
#include "widgets/announcer.h"
#include "widgets/indicatorLabel.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"

#include <initializer_list>

// The indicators, the display and the slider say what they show, and change
// their names with it; the buttons say what they do and their keys.
void MainWindow::nameControlsForScreenReaders() {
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
    tuningSlider_->setAccessibleDescription(
        QStringLiteral("An arrow key on PUSH TO TALK brings the focus here; then the arrow keys, "
                       "Page Up, Page Down, Home and End tune, and Tab goes back"));
    // The same for the eye, as tooltips.
    for (int k = 1; k <= channelCount; ++k) {
        channelButtons_[static_cast<std::size_t>(k - 1)]->setToolTip(
            QStringLiteral("Memory channel %1. F%1").arg(k));
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{vfoButton_, scanButton_, offButton_, helpButton_,
                                         frequencyDisplay_, tuningSlider_, pushToTalk_}) {
        control->setToolTip(control->accessibleDescription());
    }
    transmitIndicator_->setAccessibleName(QStringLiteral("Receive or transmit"));
    busyIndicator_->setAccessibleName(QStringLiteral("Channel busy or free"));
    frequencyDisplay_->setAccessibleName(QStringLiteral("Frequency display"));
    tuningSlider_->setAccessibleName(QStringLiteral("Tuning"));
}

// The accessible name changes with what the control shows.
void MainWindow::name(QWidget* control, const QString& name) {
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
    }
}

// ... and the change is spoken, as the speaker's (the control itself unless
// another one says it better).
void MainWindow::announce(QWidget* control, const QString& name, QWidget* speaker) {
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
        announcer_->announce(speaker != nullptr ? speaker : control, name);
    }
}

void MainWindow::describeDisplay() {
    const QString text = frequencyDisplay_->text();
    if (text.isEmpty()) {
        return;
    }
    if (text == QStringLiteral("-ERROR- ")) {
        announce(frequencyDisplay_, QStringLiteral("Error: outside the band 26000 to 28000 kHz"));
    } else if (core_.vfoMode()) {
        // The focused slider says the frequency itself, as its value.
        announce(frequencyDisplay_, QStringLiteral("Frequency %1 kHz").arg(text), tuningSlider_);
    } else {
        announce(frequencyDisplay_, QStringLiteral("Memory channel %1, %2")
                                        .arg(core_.currentChannel())
                                        .arg(text.trimmed()));
    }
}
