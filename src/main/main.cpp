#include "commandLine.h"
#include "errorHandler.h"
#include "fonts.h"
#include "freqSetup/freqSetup.h"
#include "helpViewer.h"
#include "memoSetup/memoSetup.h"
#include "radioLink/portSelection.h"
#include "radioLink/radioLink.h"
#include "radioLink/stationState.h"
#include "radioUnit/radioUnit.h"
#include "shutdownSignals.h"

#include <QApplication>
#include <cstdio>

namespace {

// The windows and the event loop; returns when the main window has closed.
int RunStation(int& argc, char** argv, StationState& Station, PortBackend& port) {
    QApplication application(argc, argv);
    LoadStationFonts();
    QApplication::setFont(StationFont(QStringLiteral("MS Sans Serif"), 11));

    HelpViewer help(HelpViewer::FixedHelpFile(QCoreApplication::applicationDirPath()));
    RadioLink link(Station, port);
    int status = 0;
    {
        TForm1 Form1(Station, link, help);
        TForm2 Form2(Station, Form1);
        TForm3 Form3(Station);
        Form1.setDialogs(&Form2, &Form3);
        ShutdownSignals shutdown([&Form1] { Form1.close(); });
        status = QApplication::exec();
    }
    help.HelpCommand(HelpViewer::HelpQuit, 0);
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const ParsedCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
    case ParsedCommandLine::Action::Refuse:
        std::fprintf(stderr, "zelvar: %s\n%s", qPrintable(commandLine.message),
                     qPrintable(UsageText()));
        return 2;
    case ParsedCommandLine::Action::Help:
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    case ParsedCommandLine::Action::Version:
        std::printf("zelvar %s\n", ZELVAR_VERSION);
        return 0;
    case ParsedCommandLine::Action::Run:
        break;
    }

    // The station state is complete before the application or any window exists.
    StationState Station;
    Station.LoadSettings();

    std::unique_ptr<PortBackend> port;
    try {
        port = OpenPort(commandLine.options.port);
    } catch (const PortOpenError& error) {
        std::fprintf(stderr, "zelvar: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "zelvar: driving %s\n", qPrintable(port->description()));
    return RunStation(argc, argv, Station, *port);
}
