/*
 * Program entry: parses the arguments and answers a refusal, a help request or a version request
 * on the terminal without starting the station. Otherwise it loads the settings, opens the radio
 * port and hands both to RunStation.
 */
#include "commandLine.h"
#include "helpViewer.h"
#include "radioLink/portSelection.h"
#include "radioLink/stationState.h"
#include "station.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
// The folder of the program file that runs, as the kernel knows it.
QString ProgramDir() {
    // Resolving /proc/self/exe gives the real program file, so a start through a symbolic link
    // still yields that file's own folder.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    // Index 0 is the program name, which ParseCommandLine does not expect.
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const ParsedCommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
    case ParsedCommandLine::Action::Refuse:
        // A refusal prints the reason and then the usage text to standard error.
        std::fprintf(stderr, "zelvar: %s\n%s", qPrintable(commandLine.message),
                     qPrintable(UsageText()));
        return ExitStatusOf(commandLine);
    case ParsedCommandLine::Action::Help:
        std::fputs(qPrintable(UsageText()), stdout);
        std::printf("\nmanual: %s\n", qPrintable(HelpViewer::FixedHelpFile(ProgramDir())));
        return ExitStatusOf(commandLine);
    case ParsedCommandLine::Action::Version:
        std::printf("zelvar %s\n", ZELVAR_VERSION);
        return ExitStatusOf(commandLine);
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
        // A port that cannot be opened ends the program with status 2 before any window exists.
        return 2;
    }
    std::fprintf(stderr, "zelvar: driving %s\n", qPrintable(port->description()));
    return RunStation(argc, argv, Station, *port, commandLine.options);
}
