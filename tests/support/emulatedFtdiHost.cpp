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
#include "support/emulatedHost.h"

#include <string>

int main(int argc, char** argv) {
    g_auto(GStrv) adapters = nullptr;
    gboolean noAdapter = FALSE;
    g_autofree gchar* kernelDriver = nullptr;
    g_autofree gchar* detachError = nullptr;
    g_autofree gchar* claimError = nullptr;
    g_autofree gchar* transferError = nullptr;
    const GOptionEntry entries[] = {
        {"adapter", 0, 0, G_OPTION_ARG_STRING_ARRAY, &adapters,
         "An adapter plugged in, in this order (default: one FT232R, serial A50285BI); CHIP is "
         "ft232r, ft232h, ft2232 or ft-x",
         "[CHIP:]SERIAL"},
        {"no-adapter", 0, 0, G_OPTION_ARG_NONE, &noAdapter, "No adapter plugged in", nullptr},
        {"kernel-driver", 0, 0, G_OPTION_ARG_STRING, &kernelDriver,
         "A kernel driver holds every adapter (ftdi_sio)", "NAME"},
        {"detach-error", 0, 0, G_OPTION_ARG_STRING, &detachError,
         "The kernel driver refuses to be detached", "ERRNO"},
        {"claim-error", 0, 0, G_OPTION_ARG_STRING, &claimError,
         "Claiming an interface fails from the N-th claim on (another program holds it)",
         "ERRNO[@N]"},
        {"transfer-error", 0, 0, G_OPTION_ARG_STRING, &transferError,
         "Every transfer fails from the N-th on (ENODEV: unplugged)", "ERRNO[@N]"},
        {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    };
    EmulatedFtdi::Setup setup;
    EmulatedHost host("emulatedFtdi");
    if (!host.parse(argc, argv, entries,
                    "A FIFO of commands while the program runs: status BYTE (bit 7 set: D7 low), "
                    "radio, transfer-error ERRNO, unplug",
                    "open() of the first adapter's node fails from its N-th call on", setup) ||
        !host.parseFault(claimError, setup.claimFault) ||
        !host.parseFault(transferError, setup.transferFault)) {
        return testbedHostError;
    }
    for (gchar** text = adapters; text != nullptr && *text != nullptr; ++text) {
        const std::optional<EmulatedFtdi::Adapter> adapter = EmulatedFtdi::parseAdapter(*text);
        if (!adapter) {
            return host.fail(std::string("not an adapter: ") + *text);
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
        return host.fail(std::string("not an errno: ") + detachError);
    }

    EmulatedFtdi ftdi;
    std::string why;
    if (!ftdi.start(setup, why)) {
        return host.fail(why);
    }
    // Nothing of the host's own USB devices or serial ports.
    return host.run(ftdi, "/dev/bus/usb,/dev/ttyUSB", "/dev/bus/usb", EmulatedFtdi::deviceNode(0))
        .exitCode; // the log is flushed line by line and closed by the exit
}
