// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An emulated GPIO chip, for driving the real libgpiod with no hardware: a
// umockdev testbed gives a program /dev/gpiochip0 (char 254:0) and the sysfs
// entry libgpiod checks it by (/sys/bus/gpio/devices/gpiochip0/dev), and an
// ioctl handler answers the GPIO character device's ioctls (version 1, as
// libgpiod 1.6 speaks it) as the kernel would: the chip's and its lines'
// information, line requests, and the line handles' values, which the
// preload gpioLineShim forwards on the chip's descriptor (see
// gpioLineShim.h).
//
// The radio hangs on five of the chip's lines (the wiring, 17,27,22,23,24
// unless told otherwise: frame, clock, data, transmit key, busy). Each
// set-values request feeds the four outputs' levels, as a data-register
// byte, into the project's simulated radio; the busy line reads low while
// the radio's status has bit 7 set (a fixed status may stand in for it).
// Every request goes to a log, one numbered line each, in the order handled:
//
//   1 #1 open /dev/gpiochip0
//   2 #1 GPIO_GET_CHIPINFO = 0 gpiochip0 [emulated-gpio] 32 lines
//   3 #1 GPIO_GET_LINEINFO 17 = 0 "GPIO17" free
//   4 #1 GPIO_GET_LINEINFO 8 = 0 "GPIO8" used by "spi0 CS0" output
//   7 #1 GPIO_GET_LINEHANDLE 17,27,22,23 output 0,0,0,0 "zelvar" = 0 handle 1 lines 0x00
//   9 #1 GPIOHANDLE_SET_LINE_VALUES handle 1 1,0,0,0 = 0 lines 0x01
//  10 #1 GPIOHANDLE_GET_LINE_VALUES handle 2 = 0 0 status 0x80
//  11 radio: receiving 27200 kHz       (the simulated radio's report)
//  12 #1 handle 1 close (lines 17,27,22,23 free)
//  14 #1 close
//
// "#N" is the N-th open of the node; "lines 0xNN" is the state of the
// radio's outputs after the request, in the data-register layout; "status
// 0xNN" what a status read makes of the busy line (0x80: low, busy). A
// client that holds line handles is "claimed"; one that hangs up gives them
// back ("handle 1 gone ..."), one that closes the chip only keeps them, as
// the kernel's handles outlive the chip's descriptor. Faults: no chip at
// all, a chip of fewer lines, lines used by a named consumer, the node's
// group and mode, every ioctl failing from the N-th on, from the N-th call of
// a named request on (ENODEV@GPIOHANDLE_GET_LINE_VALUES:2, at the second
// value read) or from a command on (the chip gone). One chip per process.

#include "ports/simulatedRadio.h"
#include "support/emulatedDevice.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EmulatedGpio : public emulatedDevice::EmulatedDevice {
public:
    using Fault = emulatedDevice::Fault;

    struct Setup : emulatedDevice::Setup {
        std::optional<Fault> ioctlFault;
        bool noChip = false; // a machine without any GPIO chip
        unsigned lineCount = 32;
        // The radio's lines: frame, clock, data, transmit key, busy.
        std::array<unsigned, 5> wiring{{17, 27, 22, 23, 24}};
        std::map<unsigned, std::string> used; // lines another consumer holds
        std::string group;                    // the node's group, empty for root's
        unsigned mode = 0660;                 // the node's permissions
    };

    // Builds the testbed; false with why when it cannot.
    bool start(const Setup& setup, std::string& why);

    // A command while the program runs: "status BYTE" (a fixed raw status),
    // "radio" (the simulated radio answers again), "ioctl-error ERRNO"
    // (every ioctl fails from now on). False for an unknown one.
    bool command(const std::string& line) override;

    struct Client;

private:
    using Outcome = emulatedDevice::Outcome;

    struct Line {
        std::string name;
        std::string consumer;
        bool used = false;
        bool output = false;
        bool level = false;
    };
    struct Handle {
        int client = 0;
        std::vector<unsigned> offsets;
        bool output = false;
    };

    emulatedDevice::ClientState* newClient(UMockdevIoctlClient* client) override;
    void emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& base,
                 unsigned long request, std::string& name, Outcome& outcome) override;
    // A closed chip keeps the handles requested through it.
    void closed(emulatedDevice::ClientState&) override {}
    void hungUp(emulatedDevice::ClientState& base) override;

    void chipInfo(UMockdevIoctlData* data, Outcome& outcome);
    void lineInfo(UMockdevIoctlData* data, Outcome& outcome);
    void requestLines(Client& state, UMockdevIoctlData* data, Outcome& outcome);
    void handleCall(const Client& state, unsigned long request, UMockdevIoctlData* data,
                    Outcome& outcome);
    void closeHandle(UMockdevIoctlClient* client, Client& state, std::string& name,
                     Outcome& outcome);
    // Frees the handle's lines; what the log says of them.
    std::string release(Client& state, uint32_t number);
    // The radio's outputs as a data-register byte.
    uint8_t outputByte() const;
    uint8_t status();
    bool buildTestbed(const Setup& setup, std::string& why);

    std::vector<Line> lines_;
    std::array<unsigned, 5> wiring_{};
    std::map<uint32_t, Handle> handles_;
    uint32_t nextHandle_ = 0;

    std::unique_ptr<SimulatedRadio> radio_;
    unsigned ioctls_ = 0;
    std::optional<Fault> ioctlFault_;
};
