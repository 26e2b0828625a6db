// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An emulated kernel parallel port, for driving the real libieee1284 with no
// hardware: a umockdev testbed gives a program /dev/parport0 (char 99:0) and
// the /proc/sys/dev/parport entries libieee1284 reads, and an ioctl handler
// answers the ppdev ioctls as the kernel would. The data-register writes
// feed the project's simulated radio, which answers the status reads (its
// busy line), unless a fixed status is given. Every ioctl, open and close
// goes to a log, one numbered line each, in the order they were handled:
//
//   1 #1 open /dev/parport0
//   2 #1 PPCLAIM = 0
//   7 #2 PPWDATA 0x01 = 0
//   9 #2 PPRSTATUS = 0 0x80            (the raw register handed back)
//  12 #2 PPCLAIM (injected) = -1 EBUSY
//  15 #2 close (still claimed)
//  16 radio: receiving 27200 kHz       (the simulated radio's report)
//
// "#N" is the N-th open of the node. Faults can be injected: PPCLAIM failing
// from its N-th call on; every ioctl failing from the N-th on, from the N-th
// call of a named request on (ENODEV@PPRSTATUS:3, the port gone at the third
// status read, wherever the start-up's ioctls end), or from a command given
// while the program runs. One port per process.
//
// What libieee1284 0.2.11 does on it, and so what a test can count on:
// ieee1284_find_ports probes /dev/parport0..7 once per process (open,
// PPCLAIM, PPRELEASE, close; the result is kept), so every case of detection
// wants a program of its own, run under emulatedParport. A device file it
// cannot open then is listed for direct I/O instead, and its errno is lost.
// ieee1284_open with F1284_EXCL sends PPEXCL (and, asked for capabilities,
// one more PPCLAIM, PPGETMODES, PPRELEASE); ieee1284_write_data reports
// nothing, so a failing PPWDATA shows only at the next PPRSTATUS;
// ieee1284_read_status hands back the register with bit 7 turned.

#include "ports/simulatedRadio.h"
#include "support/emulatedDevice.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EmulatedParport : public emulatedDevice::EmulatedDevice {
public:
    using Fault = emulatedDevice::Fault;

    struct Setup : emulatedDevice::Setup {
        std::optional<Fault> claimFault;
        std::optional<Fault> ioctlFault;
        bool noPort = false;       // a machine without any parallel port
        bool noDeviceFile = false; // the kernel lists the port, ppdev is not loaded
        bool withDevPort = false;  // a harmless /dev/port file in the testbed
    };

    // Builds the testbed; false with why when it cannot.
    bool start(const Setup& setup, std::string& why);

    // A command while the program runs: "status BYTE" (a fixed raw status),
    // "radio" (the simulated radio answers again), "ioctl-error ERRNO"
    // (every ioctl fails from now on). False for an unknown one.
    bool command(const std::string& line) override;

    // The size of the testbed's /dev/port: what direct I/O wrote there.
    long devPortSize() const;

    // umockdev's handler of read() and write(), on its worker thread.
    bool onReadWrite(UMockdevIoctlClient* client, const char* what);

    struct Client;

private:
    using Outcome = emulatedDevice::Outcome;

    emulatedDevice::ClientState* newClient(UMockdevIoctlClient* client) override;
    void emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& state,
                 unsigned long request, std::string& name, Outcome& outcome) override;
    void closed(emulatedDevice::ClientState& base) override;
    void answerRequest(UMockdevIoctlData* data, Client& state, unsigned long request,
                       Outcome& outcome);
    bool needClaim(const Client& state, Outcome& outcome);
    uint8_t status();
    bool buildTestbed(const Setup& setup, std::string& why);

    uint8_t data_ = 0x00;
    uint8_t control_ = 0x0c;
    bool reverse_ = false;
    Client* owner_ = nullptr;
    bool exclusiveHeld_ = false;

    std::unique_ptr<SimulatedRadio> radio_;

    unsigned ioctls_ = 0;
    unsigned claims_ = 0;
    std::optional<Fault> claimFault_;
    std::optional<Fault> ioctlFault_;
};
