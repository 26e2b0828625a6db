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
        showStartFailure(argc, argv, commandLine.message);
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Help:
        std::fputs(qPrintable(usageText()), stdout);
        std::fputs(
            qPrintable(filesText(shownPath(settingsFilePath()), fixedHelpFile(programDir()))),
            stdout);
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Version:
        std::printf("zelvar %s\n", ZELVAR_VERSION);
        return exitStatusOf(commandLine);
    case ParsedCommandLine::Action::Run:
        break;
    }

    const bool wiringCheck = commandLine.options.wiringCheck != WiringCheck::Off;
    if (!wiringCheck) {
        // Said before Qt would abort on it, and before the port is claimed.
        const QString noDisplay = missingDisplayReason(QProcessEnvironment::systemEnvironment());
        if (!noDisplay.isEmpty()) {
            std::fprintf(stderr, "zelvar: %s\n", qPrintable(noDisplay));
            return 2;
        }
    }

    // A second program on the same settings file is refused before it has
    // read, removed or opened anything; the lock is held until the run ends.
    // The wiring check touches no settings.
    std::optional<SettingsLock> settingsLock;
    if (!wiringCheck) {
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
    }

    // The station state is complete before the application or any window exists.
    StationState station;
    const QString settingsProblem = loadSettings(station);
    if (!settingsProblem.isEmpty()) {
        std::fprintf(stderr, "zelvar: warning: %s\n", qPrintable(settingsProblem));
    }

    PortOptions portOptions = commandLine.options.port;
    portOptions.wiringCheck = wiringCheck;
    std::unique_ptr<Port> port;
    try {
        port = openPort(portOptions);
    } catch (const PortOpenError& error) {
        std::fprintf(stderr, "zelvar: %s\n", error.what());
        if (!wiringCheck) {
            showStartFailure(argc, argv, QString::fromUtf8(error.what()));
        }
        return 2;
    }
    std::fprintf(stderr, "zelvar: driving %s\n", qPrintable(port->description()));
    if (wiringCheck) {
        return runWiringCheckOnTerminal(*port, commandLine.options.wiringCheck ==
                                                   WiringCheck::WithTransmitKey);
    }
    keepFromLaunchingSessionBus();
    return runStation(argc, argv, station, *port, commandLine.options, settingsProblem);
}
