#include "app/commandLine.h"
#include "app/displayCheck.h"
#include "app/helpFile.h"
#include "app/run.h"
#include "app/wiringCheck.h"
#include "ports/portSelection.h"
#include "radio/stationState.h"
#include "settings/stationSettings.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
// The folder of the program file that runs, as the kernel knows it.
QString programDir() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const ParsedCommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.action) {
    case ParsedCommandLine::Action::Refuse:
        std::fprintf(stderr, "zelvar: %s\n%s", qPrintable(commandLine.message),
                     qPrintable(usageText()));
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Help:
        std::fputs(qPrintable(usageText()), stdout);
        std::printf("\nmanual: %s\n", qPrintable(fixedHelpFile(programDir())));
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Version:
        std::printf("zelvar %s\n", ZELVAR_VERSION);
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Run:
        break;
    }

    const bool lineTest = commandLine.options.lineTest != LineTest::Off;
    if (!lineTest) {
        // Said before Qt would abort on it, and before the port is claimed.
        const QString noDisplay = missingDisplayReason(QProcessEnvironment::systemEnvironment());
        if (!noDisplay.isEmpty()) {
            std::fprintf(stderr, "zelvar: %s\n", qPrintable(noDisplay));
            return 2;
        }
    }

    // The station state is complete before the application or any window exists.
    StationState station;
    loadSettings(station);

    PortOptions portOptions = commandLine.options.port;
    portOptions.reportLines = lineTest;
    std::unique_ptr<Port> port;
    try {
        port = openPort(portOptions);
    } catch (const PortOpenError& error) {
        std::fprintf(stderr, "zelvar: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr, "zelvar: driving %s\n", qPrintable(port->description()));
    if (lineTest) {
        return runWiringCheckOnTerminal(*port,
                                        commandLine.options.lineTest == LineTest::WithTransmitKey);
    }
    return runStation(argc, argv, station, *port, commandLine.options);
}
