// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainWindow/mainWindow.h"
#include "station/stationCore.h"
#include "widgets/indicatorLabel.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"
#include "widgets/speedButton.h"

#include <QTimer>
#include <array>

// The main window's controls, found by their object names as a test (or an
// accessibility tool) would find them, and the station core's poll timer.
struct MainWindowControls {
    MainWindowControls(MainWindow& window, StationCore& core)
        : vfoButton(find<SpeedButton>(window, "vfoButton")),
          scanButton(find<SpeedButton>(window, "scanButton")),
          offButton(find<SpeedButton>(window, "offButton")),
          helpButton(find<SpeedButton>(window, "helpButton")),
          transmitIndicator(find<IndicatorLabel>(window, "transmitIndicator")),
          busyIndicator(find<IndicatorLabel>(window, "busyIndicator")),
          frequencyDisplay(find<IndicatorLabel>(window, "frequencyDisplay")),
          tuningSlider(find<Slider>(window, "tuningSlider")),
          pushToTalk(find<PushToTalkButton>(window, "pushToTalk")),
          pollTimer(find<QTimer>(core, "pollTimer")) {
        for (int k = 1; k <= channelCount; ++k) {
            channelButtons[static_cast<std::size_t>(k - 1)] = find<SpeedButton>(
                window, QStringLiteral("channelButton%1").arg(k).toLatin1().constData());
        }
    }

    // M1 .. M8 by channel number.
    SpeedButton* channel(int k) const { return channelButtons[static_cast<std::size_t>(k - 1)]; }

    std::array<SpeedButton*, channelCount> channelButtons{};
    SpeedButton* vfoButton;
    SpeedButton* scanButton;
    SpeedButton* offButton;
    SpeedButton* helpButton;
    IndicatorLabel* transmitIndicator;
    IndicatorLabel* busyIndicator;
    IndicatorLabel* frequencyDisplay;
    Slider* tuningSlider;
    PushToTalkButton* pushToTalk;
    QTimer* pollTimer;

private:
    template <typename T> static T* find(QObject& owner, const char* name) {
        T* found = owner.findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no child named %s", name);
        }
        return found;
    }
};
