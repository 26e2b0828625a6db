/*
 * Turns the argument list into a decision: with no arguments the program runs with default
 * options, and any argument is refused, naming the first one.
 */
#include "commandLine.h"

ParsedCommandLine ParseCommandLine(const QStringList& arguments) {
    ParsedCommandLine parsed;
    if (!arguments.isEmpty()) {
        parsed.action = ParsedCommandLine::Action::Refuse;
        parsed.message = QStringLiteral("unknown option: %1").arg(arguments.front());
    }
    return parsed;
}

QString UsageText() { return QStringLiteral("usage: zelvar [--port=auto|sim|NAME]\n"); }
