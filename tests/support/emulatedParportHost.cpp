// SPDX-License-Identifier: GPL-3.0-or-later
// emulatedParport: runs a command on an emulated kernel parallel port (see
// emulatedParport.h). The command runs under deviceShim and
// libumockdev-preload with UMOCKDEV_DIR on the testbed; SIGTERM, SIGINT and
// SIGHUP sent to this host go on to it.
//
//   emulatedParport [OPTION...] -- COMMAND [ARGUMENT...]
//
// The exit status is the command's (128 + N when signal N ended it, 124 when
// the time limit killed it, 125 for the host's own errors). The log ends with
// "exit N", "signal N" or "timeout", and with --dev-port the size of the
// testbed's /dev/port (what direct I/O wrote there): "dev-port N bytes".
#include "support/emulatedParport.h"
#include "support/testbedRun.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

int fail(const std::string& why) {
    g_printerr("emulatedParport: %s\n", why.c_str());
    return testbedHostError;
}

} // namespace

int main(int argc, char** argv) {
    g_autofree gchar* logPath = nullptr;
    g_autofree gchar* simBusy = nullptr;
    g_autofree gchar* status = nullptr;
    g_autofree gchar* commands = nullptr;
    g_autofree gchar* openError = nullptr;
    g_autofree gchar* claimError = nullptr;
    g_autofree gchar* ioctlError = nullptr;
    gboolean noPort = FALSE;
    gboolean noDeviceFile = FALSE;
    gboolean withDevPort = FALSE;
    gint timeLimit = 120;
    g_auto(GStrv) command = nullptr;
    GOptionEntry entries[] = {
        {"log", 0, 0, G_OPTION_ARG_FILENAME, &logPath, "The event log (default: standard error)",
         "FILE"},
        {"sim-busy", 0, 0, G_OPTION_ARG_STRING, &simBusy,
         "Busy channels of the simulated radio that answers the status reads", "KHZ[,KHZ...]"},
        {"status", 0, 0, G_OPTION_ARG_STRING, &status,
         "A fixed raw status register instead of the simulated radio's", "BYTE"},
        {"commands", 0, 0, G_OPTION_ARG_FILENAME, &commands,
         "A FIFO of commands while the program runs: status BYTE, radio, ioctl-error ERRNO",
         "FIFO"},
        {"open-error", 0, 0, G_OPTION_ARG_STRING, &openError,
         "open() of /dev/parport0 fails from its N-th call on", "ERRNO[@N]"},
        {"claim-error", 0, 0, G_OPTION_ARG_STRING, &claimError,
         "PPCLAIM fails from its N-th call on (every client counted)", "ERRNO[@N]"},
        {"ioctl-error", 0, 0, G_OPTION_ARG_STRING, &ioctlError,
         "Every ioctl fails from the N-th on (a port gone)", "ERRNO[@N]"},
        {"no-port", 0, 0, G_OPTION_ARG_NONE, &noPort, "A machine without a parallel port", nullptr},
        {"no-device-file", 0, 0, G_OPTION_ARG_NONE, &noDeviceFile,
         "The kernel lists the port but ppdev is not loaded (no /dev/parport0)", nullptr},
        {"dev-port", 0, 0, G_OPTION_ARG_NONE, &withDevPort, "A harmless /dev/port file", nullptr},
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

    EmulatedParport::Setup setup;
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
    for (const auto& [text, fault] :
         {std::pair{claimError, &setup.claimFault}, std::pair{ioctlError, &setup.ioctlFault}}) {
        if (text != nullptr && !(*fault = emulatedDevice::parseFault(text))) {
            return fail(std::string("not a fault: ") + text);
        }
    }
    if (openError != nullptr && !emulatedDevice::parseFault(openError)) {
        return fail(std::string("not a fault: ") + openError);
    }
    setup.noPort = noPort;
    setup.noDeviceFile = noDeviceFile;
    setup.withDevPort = withDevPort;

    EmulatedParport port;
    std::string why;
    if (!port.start(setup, why)) {
        return fail(why);
    }
    if (commands != nullptr) {
        port.followCommands(commands);
    }

    TestbedCommand run;
    for (gchar** word = command; *word != nullptr; ++word) {
        run.command.emplace_back(*word);
    }
    run.root = port.root();
    run.preloads = {DEVICE_SHIM};
    // Nothing of the host's own parallel ports, and no direct I/O either.
    run.environment.emplace_back(
        "DEVICE_SHIM_CONFINED",
        "/dev/parport,/dev/lp,/dev/port,/proc/sys/dev/parport,/proc/parport");
    run.environment.emplace_back("DEVICE_SHIM_EMULATED", "/dev/parport");
    run.timeLimitSeconds = timeLimit;
    if (openError != nullptr) {
        run.environment.emplace_back("DEVICE_SHIM_OPEN_FAIL",
                                     emulatedDevice::openFailRule("/dev/parport0", openError));
    }
    const TestbedOutcome outcome = runInTestbed(run);
    if (outcome.ending.rfind("cannot run", 0) == 0) {
        g_printerr("emulatedParport: %s\n", outcome.ending.c_str());
    }

    // A client that never closed is noticed a little later: the log ends
    // with it.
    port.waitClosed(2000);
    port.log(outcome.ending);
    if (withDevPort) {
        port.log("dev-port " + std::to_string(port.devPortSize()) + " bytes");
    }
    return outcome.exitCode; // the log is flushed line by line and closed by the exit
}
