#pragma once

#include "commandLine.h"
#include "freqSetup/freqSetup.h"
#include "helpViewer.h"
#include "memoSetup/memoSetup.h"
#include "radioLink/portBackend.h"
#include "radioLink/radioLink.h"
#include "radioLink/stationState.h"
#include "radioUnit/radioUnit.h"

// The three windows of a run in their fixed order: the main window first,
// shown as soon as it exists, then the band-limits and the channel-memory
// dialogs, hidden. They live until the run ends.
struct StationWindows {
    StationWindows(StationState& station, RadioLink& link, HelpViewer& help);

    TForm1 Form1;
    TForm2 Form2;
    TForm3 Form3;
};

// Sets up the application, creates the windows and runs the event loop until
// the main window closes; then the windows go and the help window is closed.
// The station state must already be loaded. With a rigctl port in the
// options the remote-control server listens there before any window opens;
// a port it cannot have ends the run with status 2.
int RunStation(int& argc, char** argv, StationState& station, PortBackend& port,
               const Options& options);
