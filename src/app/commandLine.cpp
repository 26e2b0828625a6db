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

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments) {
    ParsedCommandLine parsed;
    bool help = false;
    bool version = false;
    QStringList seen;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString option = equals < 0 ? argument : argument.left(equals);
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        const bool takesValue =
            option == QLatin1String("--port") || option == QLatin1String("--sim-busy") ||
            option == QLatin1String("--trace") || option == QLatin1String("--rigctl-port") ||
            option == QLatin1String("--tx-timeout");
        const bool isFlag =
            option == QLatin1String("--help") || option == QLatin1String("--version");
        const bool isLineTest = option == QLatin1String("--line-test");
        if (!takesValue && !isFlag && !isLineTest) {
            if (!argument.startsWith(QLatin1Char('-'))) {
                return refused(QStringLiteral("unexpected argument: %1").arg(argument));
            }
            return refused(QStringLiteral("unknown option: %1").arg(argument));
        }
        if (seen.contains(option)) {
            return refused(QStringLiteral("%1 is given more than once").arg(option));
        }
        seen << option;
        if (isLineTest) {
            if (equals < 0) {
                parsed.options.lineTest = LineTest::DataLines;
            } else if (value == QLatin1String("key")) {
                parsed.options.lineTest = LineTest::WithTransmitKey;
            } else {
                return refused(QStringLiteral("--line-test takes no value but key: --line-test or "
                                              "--line-test=key"));
            }
            continue;
        }
        if (isFlag) {
            if (equals >= 0) {
                return refused(QStringLiteral("%1 takes no value").arg(option));
            }
            (option == QLatin1String("--help") ? help : version) = true;
            continue;
        }
        if (equals < 0 || value.isEmpty()) {
            const QString form =
                option == QLatin1String("--port")          ? QStringLiteral("auto|sim|NAME")
                : option == QLatin1String("--sim-busy")    ? QStringLiteral("KHZ[,KHZ...]")
                : option == QLatin1String("--rigctl-port") ? QStringLiteral("PORT")
                : option == QLatin1String("--tx-timeout")  ? QStringLiteral("SECONDS")
                                                           : QStringLiteral("FILE");
            return refused(QStringLiteral("%1 needs a value: %1=%2").arg(option, form));
        }
        if (option == QLatin1String("--port")) {
            parsed.options.port.port = value;
        } else if (option == QLatin1String("--trace")) {
            parsed.options.port.trace = value;
        } else if (option == QLatin1String("--rigctl-port")) {
            uint16_t port = 0;
            if (const std::optional<QString> why = parseTcpPort(value, port)) {
                return refused(*why);
            }
            parsed.options.rigctlPort = port;
        } else if (option == QLatin1String("--tx-timeout")) {
            if (const std::optional<QString> why =
                    parseSeconds(value, parsed.options.txTimeoutSeconds)) {
                return refused(*why);
            }
        } else {
            for (const QString& channel : value.split(QLatin1Char(','))) {
                int32_t khz = 0;
                if (const std::optional<QString> why = parseBusyChannel(channel, khz)) {
                    return refused(*why);
                }
                parsed.options.port.simBusy.push_back(khz);
            }
        }
    }
    if (parsed.options.lineTest != LineTest::Off && parsed.options.rigctlPort) {
        return refused(QStringLiteral("--line-test opens no window and takes no remote control: "
                                      "leave out --rigctl-port"));
    }
    if (help) {
        parsed.action = ParsedCommandLine::Action::Help;
    } else if (version) {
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
