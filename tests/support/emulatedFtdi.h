// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Emulated FTDI USB adapters, for driving the real libftdi1 and libusb with
// no hardware: a umockdev testbed gives a program the sysfs entries (with
// the binary descriptors) libusb enumerates through libudev, and the usbfs
// nodes /dev/bus/usb/001/002, 003 ...; an ioctl handler answers what libusb
// sends there as the kernel and the chip would: capabilities, the kernel
// driver (get-driver, disconnect), claim and release, and URBs, submitted
// and reaped: control transfers (the standard string descriptors, FTDI's
// vendor requests: reset, baud rate, bit mode, pin read, latency ...) and
// bulk OUT transfers. The program's process is another than this host's, so
// every byte of it is reached through umockdev's data API, never by pointer.
//
// While an adapter is in asynchronous bit-bang mode with D0..D4 as outputs
// (mask 0x1F), each byte of a bulk OUT transfer is one state of its pins and
// goes into the project's simulated radio as a data-register byte; a pin
// read answers the outputs as driven, the unused inputs high and D7 low
// while the radio is busy (or as a fixed status register says: bit 7 set,
// D7 low). Every request goes to a log, one numbered line each, in the order
// handled:
//
//   1 #1 open /dev/bus/usb/001/002
//   2 #1 GET_CAPABILITIES = 0
//   3 #1 control GET_DESCRIPTOR string 3 = 18 bytes "A50285BI"
//   9 #2 CLAIMINTERFACE 0 = 0
//  12 #2 control SIO_SET_BITMODE 0x1f bitbang = 0
//  13 #2 control SIO_SET_BAUDRATE 62500 baud (0x0030 0x0000) = 0
//  14 #2 bulk-out 110 = 0 pins 01 01 00 ...
//  15 radio: receiving 27200 kHz       (the simulated radio's report)
//  16 #2 control SIO_READ_PINS = 0 0xe0 status 0x00
//  20 #2 control SIO_READ_PINS (unplugged) = -1 ENODEV
//  30 #2 close (still claimed)
//
// "#N" is the N-th open of a node. Faults: no adapter, adapters of other
// serial numbers or chips, a kernel driver bound that detaches or refuses
// to, a claim refused, every transfer failing from the N-th on, or from a
// command on (the adapter unplugged: every request fails with ENODEV).
// libusb reaps each URB it submits, then asks once more and is told EAGAIN;
// reaps are not logged.

#include "ports/simulatedRadio.h"
#include "support/emulatedDevice.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EmulatedFtdi : public emulatedDevice::EmulatedDevice {
public:
    using Fault = emulatedDevice::Fault;

    // The chips the program drives, and one FTDI chip it does not.
    enum class Chip { Ft232r, Ft232h, Ft2232, FtX };
    struct Adapter {
        Chip chip = Chip::Ft232r;
        std::string serial;
    };
    // "A50285BI" (an FT232R) or "ft232h:FT6X2B1K"; nothing for a bad one.
    static std::optional<Adapter> parseAdapter(const std::string& text);

    struct Setup : emulatedDevice::Setup {
        std::vector<Adapter> adapters; // plugged in, in this order; none: no adapter
        // The kernel driver bound to every adapter's interfaces ("ftdi_sio"),
        // and the errno with which it refuses to be detached (0: it goes).
        std::string kernelDriver;
        int detachError = 0;
        std::optional<Fault> claimFault;    // CLAIMINTERFACE, every client counted
        std::optional<Fault> transferFault; // URB submissions, every client counted
    };

    // Made and undone where a Device is known.
    EmulatedFtdi();
    ~EmulatedFtdi() override;

    // Builds the testbed; false with why when it cannot.
    bool start(const Setup& setup, std::string& why);
    // The usbfs node of the n-th adapter: /dev/bus/usb/001/002 for the first.
    static std::string deviceNode(std::size_t adapter);

    // A command while the program runs: "status BYTE" (a fixed raw status),
    // "radio" (the simulated radio answers again), "transfer-error ERRNO"
    // (every transfer fails from now on), "unplug" (every request fails with
    // ENODEV from now on). False for an unknown one.
    bool command(const std::string& line) override;

    struct Client;
    struct Device;

private:
    using Outcome = emulatedDevice::Outcome;

    bool buildTestbed(const Setup& setup, std::string& why);
    emulatedDevice::ClientState* newClient(UMockdevIoctlClient* client) override;
    void emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& base,
                 unsigned long request, std::string& name, Outcome& outcome) override;
    void closed(emulatedDevice::ClientState& base) override;
    void submit(UMockdevIoctlData* arg, Client& state, std::string& name, Outcome& outcome);
    void control(Device& device, const uint8_t* setup, uint8_t* data, int& length, int& status,
                 Outcome& outcome);
    void bulkOut(Device& device, const uint8_t* bytes, int length, std::string& name);
    void reap(UMockdevIoctlData* arg, Client& state, Outcome& outcome);
    uint8_t status(Device& device);

    std::vector<std::unique_ptr<Device>> devices_;
    std::string kernelDriver_;
    int detachError_ = 0;

    unsigned claims_ = 0;
    unsigned transfers_ = 0;
    std::optional<Fault> claimFault_;
    std::optional<Fault> transferFault_;
    bool unplugged_ = false;
};
