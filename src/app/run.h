// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/commandLine.h"
#include "bandDialog/bandDialog.h"
#include "channelDialog/channelDialog.h"
#include "mainWindow/mainWindow.h"
#include "radio/port.h"
#include "radio/radioLink.h"
#include "radio/stationState.h"
#include "station/stationCore.h"

#include <memory>

class HelpViewer;

// The three windows of a run in their fixed order: the main window first,
// shown as soon as it exists, then the band-limits and the channel-memory
// dialogs, hidden. The dialogs are built once the main window has drawn its
// first frame, which they would only hold up, or when they are first asked
// for, whichever is sooner. They live until the run ends.
class StationWindows {
public:
    StationWindows(StationState& station, StationCore& core, HelpViewer& help);
    StationWindows(const StationWindows&) = delete;
    StationWindows& operator=(const StationWindows&) = delete;

    MainWindow mainWindow;
    BandDialog& bandDialog();
    ChannelDialog& channelDialog();

private:
    void buildDialogs();

    StationState& station_;
    StationCore& core_;
    std::unique_ptr<BandDialog> bandDialog_;
    std::unique_ptr<ChannelDialog> channelDialog_;
};

// Sets up the application, creates the station core and the windows and runs
// the event loop until the main window closes; then the windows go, the
// core's transmitter guard releases a keyed transmitter and the help window
// is closed. The station state must already be loaded. With a
// rigctl port in the options the remote-control server listens there before
// any window opens; a port it cannot have ends the run with status 2. A
// problem found while starting (startProblem, empty for none) is shown in a
// box once the main window has drawn its first frame.
int runStation(int& argc, char** argv, StationState& station, Port& port, const Options& options,
               const QString& startProblem = {});
