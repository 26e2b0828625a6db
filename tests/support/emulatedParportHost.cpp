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
#include "support/emulatedHost.h"
#include "support/emulatedParport.h"

#include <string>

int main(int argc, char** argv) {
    g_autofree gchar* claimError = nullptr;
    g_autofree gchar* ioctlError = nullptr;
    gboolean noPort = FALSE;
    gboolean noDeviceFile = FALSE;
    gboolean withDevPort = FALSE;
    const GOptionEntry entries[] = {
        {"claim-error", 0, 0, G_OPTION_ARG_STRING, &claimError,
         "PPCLAIM fails from its N-th call on (every client counted)", "ERRNO[@N]"},
        {"ioctl-error", 0, 0, G_OPTION_ARG_STRING, &ioctlError,
         "Every ioctl fails from the N-th on, or from the N-th call of REQUEST on (a port gone: "
         "ENODEV@PPRSTATUS:3 at the third status read)",
         "ERRNO[@N|@REQUEST[:N]]"},
        {"no-port", 0, 0, G_OPTION_ARG_NONE, &noPort, "A machine without a parallel port", nullptr},
        {"no-device-file", 0, 0, G_OPTION_ARG_NONE, &noDeviceFile,
         "The kernel lists the port but ppdev is not loaded (no /dev/parport0)", nullptr},
        {"dev-port", 0, 0, G_OPTION_ARG_NONE, &withDevPort, "A harmless /dev/port file", nullptr},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    EmulatedParport::Setup setup;
    EmulatedHost host("emulatedParport");
    if (!host.parse(argc, argv, entries,
                    "A FIFO of commands while the program runs: status BYTE, radio, ioctl-error "
                    "ERRNO",
                    "open() of /dev/parport0 fails from its N-th call on", setup) ||
        !host.parseFault(claimError, setup.claimFault) ||
        !host.parseFault(ioctlError, setup.ioctlFault, true)) {
        return testbedHostError;
    }
    setup.noPort = noPort;
    setup.noDeviceFile = noDeviceFile;
    setup.withDevPort = withDevPort;

    EmulatedParport port;
    std::string why;
    if (!port.start(setup, why)) {
        return host.fail(why);
    }
    // Nothing of the host's own parallel ports, and no direct I/O either.
    const TestbedOutcome outcome =
        host.run(port, "/dev/parport,/dev/lp,/dev/port,/proc/sys/dev/parport,/proc/parport",
                 "/dev/parport", "/dev/parport0");
    if (withDevPort) {
        port.log("dev-port " + std::to_string(port.devPortSize()) + " bytes");
    }
    return outcome.exitCode; // the log is flushed line by line and closed by the exit
}
