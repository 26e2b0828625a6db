// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandLine.h"

#include "radio/synthesizer.h"

#include <optional>

namespace {

constexpr int maxTxTimeoutSeconds = 86400;

// Plain decimal digits, at most maxDigits of them: no sign, no blanks.
std::optional<int> plainDecimal(const QString& text, qsizetype maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    return text.toInt();
}

// A busy channel: plain decimal kHz on the 5 kHz raster inside the band.
std::optional<QString> parseBusyChannel(const QString& text, int32_t& khz) {
    const std::optional<int> value = plainDecimal(text, 9);
    if (!value) {
        const QString shown = text.isEmpty() ? QStringLiteral("an empty channel") : text;
        return QStringLiteral("--sim-busy: %1 is not a frequency in kHz").arg(shown);
    }
    khz = *value;
    if (!synthesizer::inBand(khz)) {
        return QStringLiteral("--sim-busy: %1 kHz is outside the band %2..%3 kHz")
            .arg(text)
            .arg(synthesizer::bandLowKhz)
            .arg(synthesizer::bandHighKhz);
    }
    if (khz % synthesizer::stepKhz != 0) {
        return QStringLiteral("--sim-busy: %1 kHz is not a channel (channels are %2 kHz apart)")
            .arg(text)
            .arg(synthesizer::stepKhz);
    }
    return std::nullopt;
}

// A TCP port: plain decimal 1 .. 65535.
std::optional<QString> parseTcpPort(const QString& text, uint16_t& port) {
    const std::optional<int> value = plainDecimal(text, 5);
    if (!value || *value < 1 || *value > 65535) {
        return QStringLiteral("--rigctl-port: %1 is not a TCP port (1..65535)").arg(text);
    }
    port = static_cast<uint16_t>(*value);
    return std::nullopt;
}

// A time limit: plain decimal seconds, 0 for none, at most a day.
std::optional<QString> parseSeconds(const QString& text, int& seconds) {
    const std::optional<int> value = plainDecimal(text, 5);
    if (!value || *value > maxTxTimeoutSeconds) {
        return QStringLiteral("--tx-timeout: %1 is not a number of seconds (0..%2, 0 for no "
                              "limit)")
            .arg(text)
            .arg(maxTxTimeoutSeconds);
    }
    seconds = *value;
    return std::nullopt;
}

ParsedCommandLine refused(const QString& message) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Refuse;
    parsed.message = message;
    return parsed;
}

// What the options read into, and the two that end the line at once.
struct Reading {
    Options options;
    bool help = false;
    bool version = false;
};

// An option's value as given: value is empty when there is none.
using ApplyOption = std::optional<QString> (*)(const QString& value, bool given, Reading& reading);

// How each option takes its value, and what it does with it.
struct OptionRule {
    enum class Value { None, Optional, Required };
    const char* name;
    Value value;
    const char* form; // a required value's form, for the refusal
    ApplyOption apply;
};

using Value = OptionRule::Value;

std::optional<QString> applyBusyChannels(const QString& value, bool, Reading& reading) {
    for (const QString& channel : value.split(QLatin1Char(','))) {
        int32_t khz = 0;
        if (std::optional<QString> why = parseBusyChannel(channel, khz)) {
            return why;
        }
        reading.options.port.simBusy.push_back(khz);
    }
    return std::nullopt;
}

std::optional<QString> applyWiringCheck(const QString& value, bool given, Reading& reading) {
    if (!given) {
        reading.options.wiringCheck = WiringCheck::DataLines;
    } else if (value == QLatin1String("key")) {
        reading.options.wiringCheck = WiringCheck::WithTransmitKey;
    } else {
        return QStringLiteral("--line-test takes no value but key: --line-test or --line-test=key");
    }
    return std::nullopt;
}

const OptionRule optionRules[] = {
    {"--port", Value::Required, "auto|sim|NAME",
     [](const QString& value, bool, Reading& reading) -> std::optional<QString> {
         reading.options.port.port = value;
         return std::nullopt;
     }},
    {"--sim-busy", Value::Required, "KHZ[,KHZ...]", &applyBusyChannels},
    {"--trace", Value::Required, "FILE",
     [](const QString& value, bool, Reading& reading) -> std::optional<QString> {
         reading.options.port.trace = value;
         return std::nullopt;
     }},
    {"--rigctl-port", Value::Required, "PORT",
     [](const QString& value, bool, Reading& reading) -> std::optional<QString> {
         uint16_t port = 0;
         if (std::optional<QString> why = parseTcpPort(value, port)) {
             return why;
         }
         reading.options.rigctlPort = port;
         return std::nullopt;
     }},
    {"--tx-timeout", Value::Required, "SECONDS",
     [](const QString& value, bool, Reading& reading) {
         return parseSeconds(value, reading.options.txTimeoutSeconds);
     }},
    {"--line-test", Value::Optional, nullptr, &applyWiringCheck},
    {"--help", Value::None, nullptr,
     [](const QString&, bool, Reading& reading) -> std::optional<QString> {
         reading.help = true;
         return std::nullopt;
     }},
    {"--version", Value::None, nullptr,
     [](const QString&, bool, Reading& reading) -> std::optional<QString> {
         reading.version = true;
         return std::nullopt;
     }},
};

const OptionRule* ruleOf(const QString& option) {
    for (const OptionRule& rule : optionRules) {
        if (option == QLatin1String(rule.name)) {
            return &rule;
        }
    }
    return nullptr;
}

// One argument: why it is refused, if it is.
std::optional<QString> readArgument(const QString& argument, QStringList& seen, Reading& reading) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const bool given = equals >= 0;
    const QString option = given ? argument.left(equals) : argument;
    const QString value = given ? argument.mid(equals + 1) : QString();
    const OptionRule* rule = ruleOf(option);
    if (rule == nullptr) {
        return argument.startsWith(QLatin1Char('-'))
                   ? QStringLiteral("unknown option: %1").arg(argument)
                   : QStringLiteral("unexpected argument: %1").arg(argument);
    }
    if (seen.contains(option)) {
        return QStringLiteral("%1 is given more than once").arg(option);
    }
    seen << option;
    if (rule->value == Value::None && given) {
        return QStringLiteral("%1 takes no value").arg(option);
    }
    if (rule->value == Value::Required && value.isEmpty()) {
        return QStringLiteral("%1 needs a value: %1=%2").arg(option, QLatin1String(rule->form));
    }
    return rule->apply(value, given, reading);
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    Reading reading;
    QStringList seen;
    for (const QString& argument : arguments) {
        if (const std::optional<QString> why = readArgument(argument, seen, reading)) {
            return refused(*why);
        }
    }
    if (reading.options.wiringCheck != WiringCheck::Off && reading.options.rigctlPort) {
        return refused(QStringLiteral("--line-test opens no window and takes no remote control: "
                                      "leave out --rigctl-port"));
    }
    ParsedCommandLine parsed;
    parsed.options = reading.options;
    if (reading.help) {
        parsed.action = ParsedCommandLine::Action::Help;
    } else if (reading.version) {
        parsed.action = ParsedCommandLine::Action::Version;
    }
    return parsed;
}

QString usageText() {
    return QStringLiteral(
        "usage: zelvar [--port=auto|sim|NAME] [--sim-busy=KHZ[,KHZ...]] [--trace=FILE]\n"
        "              [--rigctl-port=PORT] [--tx-timeout=SECONDS]\n"
        "       zelvar --line-test[=key] [--port=auto|sim|NAME] [--trace=FILE]\n"
        "       zelvar --help | --version\n"
        "\n"
        "  --port=auto          the kernel's parallel port at 0x378, else its first one;\n"
        "                       the simulated radio where there is no /dev/parportN at\n"
        "                       all (the default)\n"
        "  --port=sim           the simulated radio, reporting on standard error\n"
        "  --port=NAME          the port libieee1284 lists as NAME: parport0, or one of\n"
        "                       its guesses for direct I/O (0x378, root only)\n"
        "  --port=ftdi[:SERIAL] an FTDI USB adapter (FT232R, FT232H, FT2232) in bit-bang\n"
        "                       mode: the first found, or the one with that serial number\n"
        "  --port=gpio:CHIP:FRAME,CLOCK,DATA,KEY,BUSY\n"
        "                       five lines of a GPIO chip (libgpiod): CHIP as gpiochip0,\n"
        "                       /dev/gpiochip0, 0 or its label, then the line offsets,\n"
        "                       e.g. gpio:gpiochip0:17,27,22,23,24\n"
        "  --sim-busy=KHZ,...   channels the simulated radio hears as busy (26000..28000)\n"
        "  --trace=FILE         log every port access to FILE; a name ending in .vcd\n"
        "                       gives a value change dump for waveform viewers\n"
        "  --rigctl-port=PORT   serve Hamlib's NET rigctl protocol (model 2) on\n"
        "                       127.0.0.1 and ::1 at PORT (rigctld's usual one is 4532)\n"
        "  --tx-timeout=SECONDS release a transmitter keyed over rigctl after SECONDS\n"
        "                       without its release (default 180, 0 for no limit)\n"
        "  --line-test          check the wiring, without a window: raise the frame,\n"
        "                       clock and data lines one at a time for two seconds each,\n"
        "                       saying which pin reads high, then show the busy\n"
        "                       pin's level as it changes, until Ctrl+C\n"
        "  --line-test=key      the same, and the transmit key too, after asking\n"
        "  --help               show this text\n"
        "  --version            show the version\n");
}

QString filesText(const QString& settingsPath, const QString& manualPath) {
    return QStringLiteral("\nsettings: %1\nmanual: %2\n").arg(settingsPath, manualPath);
}

int exitStatusOf(const ParsedCommandLine& parsed) {
    switch (parsed.action) {
    case ParsedCommandLine::Action::Refuse:
        return 2;
    case ParsedCommandLine::Action::Help:
    case ParsedCommandLine::Action::Version:
        return 0;
    case ParsedCommandLine::Action::Run:
        break;
    }
    return -1;
}
