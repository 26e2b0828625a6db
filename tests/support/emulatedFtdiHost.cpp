// SPDX-License-Identifier: GPL-3.0-or-later
// emulatedFtdi: runs a command with emulated FTDI USB adapters plugged in
// (see emulatedFtdi.h). The command runs under deviceShim and
// libumockdev-preload with UMOCKDEV_DIR on the testbed; SIGTERM, SIGINT and
// SIGHUP sent to this host go on to it.
//
//   emulatedFtdi [OPTION...] -- COMMAND [ARGUMENT...]
//
// The exit status is the command's (128 + N when signal N ended it, 124 when
// the time limit killed it, 125 for the host's own errors). The log ends with
// "exit N", "signal N" or "timeout".
#include "support/emulatedFtdi.h"
#include "support/testbedRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

int fail(const std::string& why) {
    g_printerr("emulatedFtdi: %s\n", why.c_str());
    return testbedHostError;
}

} // namespace

int main(int argc, char** argv) {
    g_autofree gchar* logPath = nullptr;
    g_autofree gchar* simBusy = nullptr;
    g_autofree gchar* status = nullptr;
    g_autofree gchar* commands = nullptr;
    g_auto(GStrv) adapters = nullptr;
    gboolean noAdapter = FALSE;
    g_autofree gchar* openError = nullptr;
    g_autofree gchar* kernelDriver = nullptr;
    g_autofree gchar* detachError = nullptr;
    g_autofree gchar* claimError = nullptr;
    g_autofree gchar* transferError = nullptr;
    gint timeLimit = 120;
    g_auto(GStrv) command = nullptr;
    GOptionEntry entries[] = {
        {"log", 0, 0, G_OPTION_ARG_FILENAME, &logPath, "The event log (default: standard error)",
         "FILE"},
        {"sim-busy", 0, 0, G_OPTION_ARG_STRING, &simBusy,
         "Busy channels of the simulated radio behind the pins", "KHZ[,KHZ...]"},
        {"status", 0, 0, G_OPTION_ARG_STRING, &status,
         "A fixed raw status register instead of the simulated radio's (bit 7 set: D7 low)",
         "BYTE"},
        {"commands", 0, 0, G_OPTION_ARG_FILENAME, &commands,
         "A FIFO of commands while the program runs: status BYTE, radio, transfer-error ERRNO, "
         "unplug",
         "FIFO"},
        {"adapter", 0, 0, G_OPTION_ARG_STRING_ARRAY, &adapters,
         "An adapter plugged in, in this order (default: one FT232R, serial A50285BI); CHIP is "
         "ft232r, ft232h, ft2232 or ft-x",
         "[CHIP:]SERIAL"},
        {"no-adapter", 0, 0, G_OPTION_ARG_NONE, &noAdapter, "No adapter plugged in", nullptr},
        {"open-error", 0, 0, G_OPTION_ARG_STRING, &openError,
         "open() of the first adapter's node fails from its N-th call on", "ERRNO[@N]"},
        {"kernel-driver", 0, 0, G_OPTION_ARG_STRING, &kernelDriver,
         "A kernel driver holds every adapter (ftdi_sio)", "NAME"},
        {"detach-error", 0, 0, G_OPTION_ARG_STRING, &detachError,
         "The kernel driver refuses to be detached", "ERRNO"},
        {"claim-error", 0, 0, G_OPTION_ARG_STRING, &claimError,
         "Claiming an interface fails from the N-th claim on (another program holds it)",
         "ERRNO[@N]"},
        {"transfer-error", 0, 0, G_OPTION_ARG_STRING, &transferError,
         "Every transfer fails from the N-th on (ENODEV: unplugged)", "ERRNO[@N]"},
        {"time-limit", 0, 0, G_OPTION_ARG_INT, &timeLimit,
         "Kill the command after N seconds (default 120)", "N"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &command, nullptr,
         "-- COMMAND [ARGUMENT...]"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    GError* error = nullptr;
    GOptionContext* context = g_option_context_new(nullptr);
    g_option_context_add_main_entries(context, entries, nullptr);
    if (!g_option_context_parse(context, &argc, &argv, &error)) {
        return fail(error->message);
    }
    g_option_context_free(context);
    if (command == nullptr || command[0] == nullptr) {
        return fail("no command given (-- COMMAND)");
    }
    if (g_getenv("UMOCKDEV_DIR") != nullptr) {
        return fail("already inside a umockdev testbed");
    }

    EmulatedFtdi::Setup setup;
    setup.log = stderr;
    if (logPath != nullptr && (setup.log = std::fopen(logPath, "w")) == nullptr) {
        return fail(std::string("cannot write ") + logPath + ": " + std::strerror(errno));
    }
    if (simBusy != nullptr) {
        setup.simBusy = emulatedDevice::busyChannels(simBusy);
    }
    if (status != nullptr) {
        setup.status = static_cast<uint8_t>(std::strtoul(status, nullptr, 0));
    }
    for (gchar** text = adapters; text != nullptr && *text != nullptr; ++text) {
        const std::optional<EmulatedFtdi::Adapter> adapter = EmulatedFtdi::parseAdapter(*text);
        if (!adapter) {
            return fail(std::string("not an adapter: ") + *text);
        }
        setup.adapters.push_back(*adapter);
    }
    if (setup.adapters.empty() && !noAdapter) {
        setup.adapters.push_back({EmulatedFtdi::Chip::Ft232r, "A50285BI"});
    }
    if (noAdapter) {
        setup.adapters.clear();
    }
    setup.kernelDriver = kernelDriver != nullptr ? kernelDriver : "";
    if (detachError != nullptr &&
        (setup.detachError = emulatedDevice::errnoFromName(detachError)) <= 0) {
        return fail(std::string("not an errno: ") + detachError);
    }
    for (const auto& [text, fault] : {std::pair{claimError, &setup.claimFault},
                                      std::pair{transferError, &setup.transferFault}}) {
        if (text != nullptr && !(*fault = emulatedDevice::parseFault(text))) {
            return fail(std::string("not a fault: ") + text);
        }
    }
    if (openError != nullptr && !emulatedDevice::parseFault(openError)) {
        return fail(std::string("not a fault: ") + openError);
    }

    EmulatedFtdi ftdi;
    std::string why;
    if (!ftdi.start(setup, why)) {
        return fail(why);
    }
    if (commands != nullptr) {
        ftdi.followCommands(commands);
    }

    TestbedCommand run;
    for (gchar** word = command; *word != nullptr; ++word) {
        run.command.emplace_back(*word);
    }
    run.root = ftdi.root();
    run.preloads = {DEVICE_SHIM};
    // Nothing of the host's own USB devices or serial ports.
    run.environment.emplace_back("DEVICE_SHIM_CONFINED", "/dev/bus/usb,/dev/ttyUSB");
    run.environment.emplace_back("DEVICE_SHIM_EMULATED", "/dev/bus/usb");
    run.timeLimitSeconds = timeLimit;
    if (openError != nullptr) {
        run.environment.emplace_back(
            "DEVICE_SHIM_OPEN_FAIL",
            emulatedDevice::openFailRule(EmulatedFtdi::deviceNode(0), openError));
    }
    const TestbedOutcome outcome = runInTestbed(run);
    if (outcome.ending.rfind("cannot run", 0) == 0) {
        g_printerr("emulatedFtdi: %s\n", outcome.ending.c_str());
    }

    // A client that never closed is noticed a little later: the log ends
    // with it.
    ftdi.waitClosed(2000);
    ftdi.log(outcome.ending);
    return outcome.exitCode; // the log is flushed line by line and closed by the exit
}
