// SPDX-License-Identifier: GPL-3.0-or-later
// emulatedGpio: runs a command on an emulated GPIO chip (see emulatedGpio.h).
// The command runs under gpioLineShim, deviceShim and libumockdev-preload
// with UMOCKDEV_DIR on the testbed; SIGTERM, SIGINT and SIGHUP sent to this
// host go on to it.
//
//   emulatedGpio [OPTION...] -- COMMAND [ARGUMENT...]
//
// The exit status is the command's (128 + N when signal N ended it, 124 when
// the time limit killed it, 125 for the host's own errors). The log ends with
// "exit N", "signal N" or "timeout".
#include "support/emulatedGpio.h"
#include "support/emulatedHost.h"

#include <cstdlib>
#include <string>

namespace {

// "17,27,22,23,24" into the wiring; false for anything else.
bool parseWiring(const char* text, std::array<unsigned, 5>& wiring) {
    g_auto(GStrv) parts = g_strsplit(text, ",", -1);
    if (g_strv_length(parts) != wiring.size()) {
        return false;
    }
    for (std::size_t i = 0; i < wiring.size(); ++i) {
        char* end = nullptr;
        wiring[i] = static_cast<unsigned>(std::strtoul(parts[i], &end, 10));
        if (end == parts[i] || *end != '\0') {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    g_autofree gchar* ioctlError = nullptr;
    gboolean noChip = FALSE;
    gint lineCount = 32;
    g_autofree gchar* wiring = nullptr;
    g_auto(GStrv) used = nullptr;
    g_autofree gchar* group = nullptr;
    g_autofree gchar* mode = nullptr;
    const GOptionEntry entries[] = {
        {"ioctl-error", 0, 0, G_OPTION_ARG_STRING, &ioctlError,
         "Every ioctl fails from the N-th on, or from the N-th call of REQUEST on (the chip gone: "
         "ENODEV@GPIOHANDLE_GET_LINE_VALUES:2 at the second value read)",
         "ERRNO[@N|@REQUEST[:N]]"},
        {"no-chip", 0, 0, G_OPTION_ARG_NONE, &noChip, "A machine without any GPIO chip", nullptr},
        {"lines", 0, 0, G_OPTION_ARG_INT, &lineCount, "The chip's number of lines (default 32)",
         "N"},
        {"wiring", 0, 0, G_OPTION_ARG_STRING, &wiring,
         "The lines the radio hangs on: frame, clock, data, transmit key, busy (default "
         "17,27,22,23,24)",
         "F,C,D,K,B"},
        {"used", 0, 0, G_OPTION_ARG_STRING_ARRAY, &used,
         "A line another consumer holds, named so (may be repeated)", "OFFSET:CONSUMER"},
        {"group", 0, 0, G_OPTION_ARG_STRING, &group, "The group of /dev/gpiochip0 (default root)",
         "NAME"},
        {"mode", 0, 0, G_OPTION_ARG_STRING, &mode,
         "The permissions of /dev/gpiochip0 (default 0660)", "OCTAL"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    EmulatedGpio::Setup setup;
    EmulatedHost host("emulatedGpio");
    if (!host.parse(argc, argv, entries,
                    "A FIFO of commands while the program runs: status BYTE (bit 7 set: the busy "
                    "line low), radio, ioctl-error ERRNO",
                    "open() of /dev/gpiochip0 fails from its N-th call on", setup) ||
        !host.parseFault(ioctlError, setup.ioctlFault, true)) {
        return testbedHostError;
    }
    setup.noChip = noChip;
    if (lineCount < 0 || lineCount > 1024) {
        return host.fail("not a number of lines: " + std::to_string(lineCount));
    }
    setup.lineCount = static_cast<unsigned>(lineCount);
    if (wiring != nullptr && !parseWiring(wiring, setup.wiring)) {
        return host.fail(std::string("not five line offsets: ") + wiring);
    }
    for (gchar** entry = used; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t colon = text.find(':');
        char* end = nullptr;
        const unsigned long offset = std::strtoul(text.c_str(), &end, 10);
        if (colon == std::string::npos || end != text.c_str() + colon) {
            return host.fail("not OFFSET:CONSUMER: " + text);
        }
        setup.used[static_cast<unsigned>(offset)] = text.substr(colon + 1);
    }
    if (group != nullptr) {
        setup.group = group;
    }
    if (mode != nullptr) {
        setup.mode = static_cast<unsigned>(std::strtoul(mode, nullptr, 8));
    }

    EmulatedGpio chip;
    std::string why;
    if (!chip.start(setup, why)) {
        return host.fail(why);
    }
    // Nothing of the host's own GPIO chips; the line handles' descriptors
    // made in the program by gpioLineShim.
    return host
        .run(chip, "/dev/gpiochip,/sys/bus/gpio", "/dev/gpiochip", "/dev/gpiochip0",
             {GPIO_LINE_SHIM})
        .exitCode; // the log is flushed line by line and closed by the exit
}
