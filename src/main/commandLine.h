#pragma once

#include "radioLink/portSelection.h"

#include <QString>
#include <QStringList>

struct Options {
    PortOptions port;
};

struct ParsedCommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    Options options;
    QString message; // why a line was refused
};

// The program's arguments, without the program name.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText();
