// SPDX-License-Identifier: GPL-3.0-or-later
// Any command line (arguments separated by NUL bytes): the parser never
// fails, a refused line always says why and ends with the refusal status,
// and an accepted one carries no complaint.
#include "app/commandLine.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments;
    if (!input.isEmpty()) {
        for (const QByteArray& argument : input.split('\0')) {
            arguments << QString::fromLocal8Bit(argument);
        }
    }
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    const bool refused = parsed.action == ParsedCommandLine::Action::Refuse;
    if (refused && (parsed.message.trimmed().isEmpty() || exitStatusOf(parsed) != 2)) {
        std::fprintf(stderr, "a refused line without a message or status 2\n");
        std::abort();
    }
    if (!refused && !parsed.message.isEmpty()) {
        std::fprintf(stderr, "an accepted line with a complaint\n");
        std::abort();
    }
    return 0;
}
