// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandLine.h"
#include "app/displayCheck.h"
#include "app/programFiles.h"
#include "app/run.h"
#include "app/sessionBus.h"
#include "app/startFailure.h"
#include "app/wiringCheck.h"
#include "ports/portSelection.h"
#include "radio/stationState.h"
#include "settings/nativePath.h"
#include "settings/settingsFile.h"
#include "settings/settingsLock.h"
#include "settings/stationSettings.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {

// The folder of the program file that runs, as the kernel knows it.
QString programDir() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// A line that does not run the program: its refusal, the usage or the
// version, and the exit status.
int answerWithoutRunning(const ParsedCommandLine& commandLine, int& argc, char** argv) {
    switch (commandLine.action) {
    case ParsedCommandLine::Action::Refuse:
        std::fprintf(stderr, "zelvar: %s\n%s", qPrintable(commandLine.message),
                     qPrintable(usageText()));
        showStartFailure(argc, argv, commandLine.message);
        break;
    case ParsedCommandLine::Action::Help:
        std::fputs(qPrintable(usageText()), stdout);
        std::fputs(
            qPrintable(filesText(shownPath(settingsFilePath()), fixedHelpFile(programDir()))),
            stdout);
        break;
    case ParsedCommandLine::Action::Version:
        std::printf("zelvar %s\n", ZELVAR_VERSION);
        break;
    case ParsedCommandLine::Action::Run:
        break;
    }
    return exitStatusOf(commandLine);
}

// A second program on the same settings file is refused before it has read,
// removed or opened anything; the lock is held until the run ends. The exit
// status when the start is refused.
std::optional<int> lockSettings(std::optional<SettingsLock>& settingsLock, int& argc, char** argv) {
    const QByteArray settingsPath = settingsFilePath();
    settingsLock.emplace(settingsPath);
    switch (settingsLock->state()) {
    case SettingsLock::State::HeldElsewhere:
    case SettingsLock::State::Unusable:
        std::fprintf(stderr, "zelvar: %s\n", qPrintable(settingsLock->problem()));
        showStartFailure(argc, argv, settingsLock->problem());
        return 2;
    case SettingsLock::State::Unavailable:
        std::fprintf(stderr,
                     "zelvar: warning: %s; a second zelvar on the same settings will not "
                     "be noticed\n",
                     qPrintable(settingsLock->problem()));
        break;
    case SettingsLock::State::Held:
        // Only the holder may take what a killed save left behind.
        removeStaleSaves(settingsPath);
        break;
    }
    return std::nullopt;
}

// The port the options name; nullptr, and the reason said, when it cannot be
// had.
std::unique_ptr<Port> openRadioPort(PortOptions portOptions, bool wiringCheck, int& argc,
                                    char** argv) {
    portOptions.wiringCheck = wiringCheck;
    try {
        std::unique_ptr<Port> port = openPort(portOptions);
        std::fprintf(stderr, "zelvar: driving %s\n", qPrintable(port->description()));
        return port;
    } catch (const PortOpenError& error) {
        std::fprintf(stderr, "zelvar: %s\n", error.what());
        if (!wiringCheck) {
            showStartFailure(argc, argv, QString::fromUtf8(error.what()));
        }
        return nullptr;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const ParsedCommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.action != ParsedCommandLine::Action::Run) {
        return answerWithoutRunning(commandLine, argc, argv);
    }

    // The wiring check opens no window and touches no settings.
    const bool wiringCheck = commandLine.options.wiringCheck != WiringCheck::Off;
    std::optional<SettingsLock> settingsLock;
    if (!wiringCheck) {
        // Said before Qt would abort on it, and before the port is claimed.
        const QString noDisplay = missingDisplayReason(QProcessEnvironment::systemEnvironment());
        if (!noDisplay.isEmpty()) {
            std::fprintf(stderr, "zelvar: %s\n", qPrintable(noDisplay));
            return 2;
        }
        if (const std::optional<int> refused = lockSettings(settingsLock, argc, argv)) {
            return *refused;
        }
    }

    // The station state is complete before the application or any window exists.
    StationState station;
    const QString settingsProblem = loadSettings(station);
    if (!settingsProblem.isEmpty()) {
        std::fprintf(stderr, "zelvar: warning: %s\n", qPrintable(settingsProblem));
    }

    const std::unique_ptr<Port> port =
        openRadioPort(commandLine.options.port, wiringCheck, argc, argv);
    if (port == nullptr) {
        return 2;
    }
    if (wiringCheck) {
        return runWiringCheckOnTerminal(*port, commandLine.options.wiringCheck ==
                                                   WiringCheck::WithTransmitKey);
    }
    keepFromLaunchingSessionBus();
    return runStation(argc, argv, station, *port, commandLine.options, settingsProblem);
}
