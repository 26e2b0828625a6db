// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/portOptions.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The builder's wiring check instead of the window: the synthesizer's lines
// one at a time, then the busy line; the transmit key only when asked.
enum class WiringCheck { Off, DataLines, WithTransmitKey };

struct Options {
    PortOptions port;
    // The TCP port of the remote-control server on the loopback addresses;
    // empty: no server.
    std::optional<uint16_t> rigctlPort;
    // How long a transmitter keyed by a remote client stays on without its
    // release, in seconds; 0: no limit.
    int txTimeoutSeconds = 180;
    WiringCheck wiringCheck = WiringCheck::Off;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    Options options;
    QString message; // why a line was refused
};

// The program's arguments, without the program name. Takes exactly
// --port=auto|sim|NAME, --sim-busy=KHZ[,KHZ...], --trace=FILE,
// --rigctl-port=PORT, --tx-timeout=SECONDS, --line-test[=key], --help and
// --version, each at most once (--line-test without --rigctl-port); anything
// else refuses the whole line. Touches nothing outside its arguments.
ParsedCommandLine parseCommandLine(const QStringList& arguments);
QString usageText();
// What --help says after the usage: where the settings file and the manual
// are, a line each, the manual's last.
QString filesText(const QString& settingsPath, const QString& manualPath);

// How the program ends when the line does not run it: 2 for a refused line,
// 0 for --help and --version; -1 when the line runs the program.
int exitStatusOf(const ParsedCommandLine& parsed);
