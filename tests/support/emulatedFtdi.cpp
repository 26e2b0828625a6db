// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedFtdi.h"

#include "support/deviceShim.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

using emulatedDevice::hexByte;

namespace {

// What tells the chips apart on the bus.
struct ChipFacts {
    EmulatedFtdi::Chip chip;
    const char* name;
    uint16_t product;
    uint16_t release; // bcdDevice, by which libftdi tells the chip
    const char* description;
    int speed;      // Mbit/s, as sysfs says it
    int packetSize; // of the bulk endpoints
    int interfaces;
};

constexpr ChipFacts chips[] = {
    {EmulatedFtdi::Chip::Ft232r, "ft232r", 0x6001, 0x0600, "FT232R USB UART", 12, 64, 1},
    {EmulatedFtdi::Chip::Ft232h, "ft232h", 0x6014, 0x0900, "Single RS232-HS", 480, 512, 1},
    {EmulatedFtdi::Chip::Ft2232, "ft2232", 0x6010, 0x0700, "Dual RS232-HS", 480, 512, 2},
    {EmulatedFtdi::Chip::FtX, "ft-x", 0x6015, 0x1000, "FT230X Basic UART", 12, 64, 1},
};

const ChipFacts& factsOf(EmulatedFtdi::Chip chip) {
    for (const ChipFacts& facts : chips) {
        if (facts.chip == chip) {
            return facts;
        }
    }
    return chips[0];
}

constexpr uint16_t ftdiVendor = 0x0403;
constexpr const char* manufacturer = "FTDI";

// FTDI's vendor requests.
enum Request : uint8_t {
    sioReset = 0x00,
    sioSetModemControl = 0x01,
    sioSetFlowControl = 0x02,
    sioSetBaudRate = 0x03,
    sioSetData = 0x04,
    sioPollModemStatus = 0x05,
    sioSetEventChar = 0x06,
    sioSetErrorChar = 0x07,
    sioSetLatencyTimer = 0x09,
    sioGetLatencyTimer = 0x0a,
    sioSetBitMode = 0x0b,
    sioReadPins = 0x0c,
    sioReadEeprom = 0x90,
};

constexpr uint8_t bitModeAsyncBitBang = 0x01;
// D0..D4 out, the rest in: what the radio's lines want.
constexpr uint8_t radioOutputs = 0x1F;
constexpr uint8_t busyPin = 0x80; // D7
constexpr uint8_t statusBusy = 0x80;

uint16_t word(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void putWord(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// The device, configuration, interface and endpoint descriptors, as the
// kernel's sysfs "descriptors" file holds them.
std::string descriptors(const ChipFacts& facts) {
    std::string out;
    out += "\x12\x01";
    putWord(out, 0x0200); // USB 2.0
    out += std::string("\x00\x00\x00", 3);
    out += static_cast<char>(8);
    putWord(out, ftdiVendor);
    putWord(out, facts.product);
    putWord(out, facts.release);
    out += "\x01\x02\x03\x01"; // manufacturer, product, serial strings; one configuration
    const int total = 9 + facts.interfaces * (9 + 7 + 7);
    out += "\x09\x02";
    putWord(out, static_cast<uint16_t>(total));
    out += static_cast<char>(facts.interfaces);
    out += "\x01";
    out += std::string("\x00", 1);
    out += "\xa0\x2d"; // bus powered, remote wake-up, 90 mA
    for (int interface = 0; interface < facts.interfaces; ++interface) {
        out += "\x09\x04";
        out += static_cast<char>(interface);
        out += std::string("\x00", 1);
        out += "\x02\xff\xff\xff";
        out += static_cast<char>(2 + interface);
        for (const int endpoint : {0x81 + 2 * interface, 0x02 + 2 * interface}) {
            out += "\x07\x05";
            out += static_cast<char>(endpoint);
            out += "\x02";
            putWord(out, static_cast<uint16_t>(facts.packetSize));
            out += std::string("\x00", 1);
        }
    }
    return out;
}

// The bytes as umockdev's "H:" lines want them: hex digits, no blanks.
std::string packedHex(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<uint8_t>(byte));
        text += digits;
    }
    return text;
}

const char* requestName(uint8_t request) {
    switch (request) {
    case sioReset:
        return "SIO_RESET";
    case sioSetModemControl:
        return "SIO_SET_MODEM_CTRL";
    case sioSetFlowControl:
        return "SIO_SET_FLOW_CTRL";
    case sioSetBaudRate:
        return "SIO_SET_BAUDRATE";
    case sioSetData:
        return "SIO_SET_DATA";
    case sioPollModemStatus:
        return "SIO_POLL_MODEM_STATUS";
    case sioSetEventChar:
        return "SIO_SET_EVENT_CHAR";
    case sioSetErrorChar:
        return "SIO_SET_ERROR_CHAR";
    case sioSetLatencyTimer:
        return "SIO_SET_LATENCY_TIMER";
    case sioGetLatencyTimer:
        return "SIO_GET_LATENCY_TIMER";
    case sioSetBitMode:
        return "SIO_SET_BITMODE";
    case sioReadPins:
        return "SIO_READ_PINS";
    case sioReadEeprom:
        return "SIO_READ_EEPROM";
    default:
        return nullptr;
    }
}

// "control SIO_READ_PINS", "control GET_DESCRIPTOR string 3".
std::string controlName(const uint8_t* setup) {
    if (setup[0] == 0x80 && setup[1] == 6) {
        const int type = setup[3];
        return "control GET_DESCRIPTOR " +
               (type == 3 ? "string " + std::to_string(setup[2]) : std::to_string(type));
    }
    const char* name = (setup[0] & 0x60) == 0x40 ? requestName(setup[1]) : nullptr;
    return "control " +
           (name != nullptr ? std::string(name) : hexByte(setup[0]) + " " + hexByte(setup[1]));
}

// The baud rate a divisor gives (FTDI's application note AN232B-05): 14 bits
// of divisor, three of eighths, and on the H chips the 12 MHz clock.
long baudOf(uint16_t value, uint16_t index, bool hChip) {
    static constexpr int eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    const int high = hChip ? (index >> 8) & 1 : index & 1;
    const int fraction = eighths[((value >> 14) & 3) | (high << 2)];
    const int divisor = value & 0x3FFF;
    const bool fastClock = hChip && (index & 0x0200) != 0;
    const long reference = fastClock ? 12000000 : 3000000;
    if (divisor == 0 && fraction == 0) {
        return reference;
    }
    if (divisor == 1 && fraction == 0) {
        return reference * 2 / 3;
    }
    return std::lround(static_cast<double>(reference) * 8.0 / (divisor * 8 + fraction));
}

} // namespace

struct EmulatedFtdi::Device {
    ChipFacts facts;
    std::string serial;
    std::string node;
    std::unique_ptr<SimulatedRadio> radio;
    std::string kernelDriver; // bound to the interfaces; empty once detached
    Client* claimedBy = nullptr;
    uint8_t bitMode = 0;
    uint8_t outputMask = 0;
    uint8_t pins = 0; // the outputs as last written
    uint8_t latency = 16;
};

struct EmulatedFtdi::Client : emulatedDevice::ClientState {
    Device* device = nullptr;
    std::deque<UMockdevIoctlData*> done; // URBs to be reaped, in order
};

std::optional<EmulatedFtdi::Adapter> EmulatedFtdi::parseAdapter(const std::string& text) {
    Adapter adapter;
    adapter.serial = text;
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        bool known = false;
        for (const ChipFacts& facts : chips) {
            if (text.compare(0, colon, facts.name) == 0) {
                adapter.chip = facts.chip;
                known = true;
            }
        }
        if (!known) {
            return std::nullopt;
        }
        adapter.serial = text.substr(colon + 1);
    }
    if (adapter.serial.empty()) {
        return std::nullopt;
    }
    return adapter;
}

EmulatedFtdi::EmulatedFtdi() = default;
EmulatedFtdi::~EmulatedFtdi() = default;

std::string EmulatedFtdi::deviceNode(std::size_t adapter) {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03zu", adapter + 2);
    return node;
}

bool EmulatedFtdi::buildTestbed(const Setup& setup, std::string& why) {
    // The folders are there even when empty, so that nothing under /dev
    // falls through to the host's.
    if (!emulatedDevice::writeFile(root(), "dev/bus/usb/.keep", "", why)) {
        return false;
    }
    for (std::size_t i = 0; i < setup.adapters.size(); ++i) {
        auto device = std::make_unique<Device>();
        device->facts = factsOf(setup.adapters[i].chip);
        device->serial = setup.adapters[i].serial;
        device->node = deviceNode(i);
        device->radio = std::make_unique<SimulatedRadio>(setup.simBusy, radioReport_);
        device->kernelDriver = setup.kernelDriver;
        // The node first, so that libusb can open it when it hears of the device.
        if (!attachIoctl(device->node, why)) {
            return false;
        }
        const std::string number = std::to_string(i + 2);
        const std::string port = "1-" + std::to_string(i + 1);
        std::string text = "P: /devices/pci0000:00/0000:00:14.0/usb1/" + port + "\n";
        // A node with contents is a plain file; without, umockdev would make
        // a pty.
        text += "N: " + device->node.substr(5) + "=00\n";
        text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n";
        text += "E: BUSNUM=001\nE: DEVNUM=" + device->node.substr(device->node.size() - 3) + "\n";
        text += "E: DEVNAME=" + device->node + "\nE: MAJOR=189\nE: MINOR=" + number + "\n";
        text += "A: busnum=1\\n\nA: devnum=" + number + "\\n\n";
        text += "A: bConfigurationValue=1\\n\nA: speed=" + std::to_string(device->facts.speed) +
                "\\n\n";
        char ids[64];
        std::snprintf(ids, sizeof ids, "A: idVendor=%04x\\n\nA: idProduct=%04x\\n\n", ftdiVendor,
                      device->facts.product);
        text += ids;
        text += "A: manufacturer=" + std::string(manufacturer) + "\\n\n";
        text += "A: product=" + std::string(device->facts.description) + "\\n\n";
        text += "A: serial=" + device->serial + "\\n\n";
        text += "H: descriptors=" + packedHex(descriptors(device->facts)) + "\n";
        if (!addDevice(text, why)) {
            return false;
        }
        devices_.push_back(std::move(device));
    }
    return true;
}

bool EmulatedFtdi::start(const Setup& setup, std::string& why) {
    setUp(setup);
    kernelDriver_ = setup.kernelDriver;
    detachError_ = setup.detachError;
    claimFault_ = setup.claimFault;
    transferFault_ = setup.transferFault;
    return buildTestbed(setup, why);
}

bool EmulatedFtdi::command(const std::string& line) {
    return carryOut(line, "transfer-error", transferFault_, transfers_, [this, &line] {
        unplugged_ = unplugged_ || line == "unplug";
        return line == "unplug";
    });
}

uint8_t EmulatedFtdi::status(Device& device) {
    return fixedStatus_ ? *fixedStatus_ : device.radio->readStatus();
}

void EmulatedFtdi::closed(emulatedDevice::ClientState& base) {
    Client& state = static_cast<Client&>(base);
    for (const auto& done : state.done) {
        g_object_unref(done);
    }
    state.done.clear();
    if (state.claimed && state.device->claimedBy == &state) {
        state.device->claimedBy = nullptr; // the kernel releases what a closed file held
    }
    state.claimed = false;
}

emulatedDevice::ClientState* EmulatedFtdi::newClient(UMockdevIoctlClient* client) {
    auto* state = new Client;
    const std::string node = umockdev_ioctl_client_get_devnode(client);
    for (const auto& device : devices_) {
        if (device->node == node) {
            state->device = device.get(); // the devices stay as they are while clients come
        }
    }
    return state;
}

void EmulatedFtdi::emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& base,
                           unsigned long request, std::string& name, Outcome& outcome) {
    Client& state = static_cast<Client&>(base);
    auto fail = [&outcome](int error) { outcome.fail(error); };
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    UMockdevIoctlData* data = nullptr;
    const std::size_t size = _IOC_DIR(request) != _IOC_NONE ? _IOC_SIZE(request) : 0;
    if (size > 0 && request != USBDEVFS_SUBMITURB && request != USBDEVFS_REAPURB &&
        request != USBDEVFS_REAPURBNDELAY &&
        (data = emulatedDevice::ioctlArgument(client, size)) == nullptr) {
        name = "ioctl-" + hexByte(request & 0xFF);
        fail(EFAULT);
        return;
    }
    auto interfaceArgument = [&data] {
        unsigned value = 0;
        std::memcpy(&value, data->data, sizeof value);
        return value;
    };
    if (unplugged_) {
        // A device gone from the bus answers nothing; its requests are
        // still logged, so that a test sees what was asked of it.
        name = request == USBDEVFS_SUBMITURB ? "SUBMITURB" : "ioctl-" + hexByte(request & 0xFF);
        if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
            name.clear();
        }
        outcome.detail = " (unplugged)";
        fail(ENODEV);
    } else {
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            name = "GET_CAPABILITIES";
            const uint32_t caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                  USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
            std::memcpy(data->data, &caps, sizeof caps);
            break;
        }
        case USBDEVFS_CLAIMINTERFACE:
            name = "CLAIMINTERFACE " + std::to_string(interfaceArgument());
            if (emulatedDevice::injected(claimFault_, claims_, name, outcome)) {
                break;
            } else if (static_cast<int>(interfaceArgument()) >= state.device->facts.interfaces) {
                fail(ENOENT);
            } else if (!state.device->kernelDriver.empty() ||
                       (state.device->claimedBy != nullptr && state.device->claimedBy != &state)) {
                fail(EBUSY);
            } else {
                state.claimed = true;
                state.device->claimedBy = &state;
            }
            break;
        case USBDEVFS_RELEASEINTERFACE:
            name = "RELEASEINTERFACE " + std::to_string(interfaceArgument());
            if (!state.claimed) {
                fail(EINVAL);
            } else {
                state.claimed = false;
                state.device->claimedBy = nullptr;
            }
            break;
        case USBDEVFS_GETDRIVER: {
            usbdevfs_getdriver driver{};
            std::memcpy(&driver, data->data, sizeof driver);
            name = "GETDRIVER " + std::to_string(driver.interface);
            const std::string bound = state.claimed ? "usbfs" : state.device->kernelDriver;
            if (bound.empty()) {
                fail(ENODATA);
            } else {
                std::snprintf(driver.driver, sizeof driver.driver, "%s", bound.c_str());
                std::memcpy(data->data, &driver, sizeof driver);
                outcome.detail = " " + bound;
            }
            break;
        }
        case USBDEVFS_IOCTL: {
            usbdevfs_ioctl command{};
            std::memcpy(&command, data->data, sizeof command);
            const bool disconnect = static_cast<unsigned long>(command.ioctl_code) ==
                                    static_cast<unsigned long>(USBDEVFS_DISCONNECT);
            name =
                std::string(disconnect ? "DISCONNECT " : "IOCTL ") + std::to_string(command.ifno);
            if (!disconnect) {
                fail(ENOTTY);
            } else if (state.device->kernelDriver.empty()) {
                fail(ENODATA);
            } else if (detachError_ != 0) {
                outcome.detail = " " + state.device->kernelDriver;
                fail(detachError_);
            } else {
                outcome.detail = " " + state.device->kernelDriver;
                state.device->kernelDriver.clear();
            }
            break;
        }
        case USBDEVFS_SETCONFIGURATION:
            name = "SETCONFIGURATION";
            break;
        case USBDEVFS_CLEAR_HALT:
            name = "CLEAR_HALT";
            break;
        case USBDEVFS_RESET:
            name = "RESET";
            break;
        case USBDEVFS_DISCARDURB:
            // Every URB completes at once: there is none in flight to discard.
            name = "DISCARDURB";
            fail(EINVAL);
            break;
        case USBDEVFS_SUBMITURB:
            submit(arg, state, name, outcome);
            break;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            reap(arg, state, outcome);
            break;
        default:
            name = "ioctl-" + hexByte(request & 0xFF);
            fail(ENOTTY);
            break;
        }
    }
    if (data != nullptr) {
        g_object_unref(data); // writes the changed bytes back to the program
    }
}

void EmulatedFtdi::submit(UMockdevIoctlData* arg, Client& state, std::string& name,
                          Outcome& outcome) {
    GError* error = nullptr;
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
    if (urbData == nullptr) {
        g_clear_error(&error);
        name = "SUBMITURB";
        outcome.result = -1;
        outcome.error = EFAULT;
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    UMockdevIoctlData* buffer =
        urb->buffer_length > 0
            ? umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                          static_cast<gsize>(urb->buffer_length), &error)
            : nullptr;
    g_clear_error(&error);
    urb = reinterpret_cast<usbdevfs_urb*>(urbData->data); // resolving rewrote the pointer only
    ++transfers_;
    const bool injected = transferFault_ && transfers_ >= transferFault_->fromNth;
    int status = 0;
    int length = 0;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && buffer != nullptr && urb->buffer_length >= 8) {
        length = urb->buffer_length - 8;
        name = controlName(buffer->data);
        if (!injected) {
            control(*state.device, buffer->data, buffer->data + 8, length, status, outcome);
        }
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK && (urb->endpoint & 0x80) == 0) {
        length = urb->buffer_length;
        if (injected) {
            name = "bulk-out " + std::to_string(length);
        } else {
            bulkOut(*state.device, buffer != nullptr ? buffer->data : nullptr, length, name);
        }
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
        // The chip's two modem status bytes, and nothing read.
        name = "bulk-in " + std::to_string(urb->buffer_length);
        if (buffer != nullptr && urb->buffer_length >= 2) {
            buffer->data[0] = 0x01;
            buffer->data[1] = 0x60;
            length = 2;
        }
    } else {
        name = "SUBMITURB type " + std::to_string(urb->type);
        status = -EPIPE;
    }
    if (buffer != nullptr) {
        g_object_unref(buffer);
    }
    if (injected) {
        outcome.detail = " (injected)";
        outcome.result = -1;
        outcome.error = transferFault_->error;
        g_object_unref(urbData);
        return;
    }
    urb->status = status;
    urb->actual_length = status == 0 ? length : 0;
    if (status != 0) {
        outcome.detail += " (stalled)";
    }
    state.done.push_back(urbData); // reaped later, with its buffer
}

void EmulatedFtdi::reap(UMockdevIoctlData* arg, Client& state, Outcome& outcome) {
    if (state.done.empty()) {
        outcome.result = -1;
        outcome.error = EAGAIN;
        return;
    }
    GError* error = nullptr;
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &error);
    if (pointer == nullptr) {
        g_clear_error(&error);
        outcome.result = -1;
        outcome.error = EFAULT;
        return;
    }
    UMockdevIoctlData* urbData = state.done.front();
    state.done.pop_front();
    umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
    g_object_unref(urbData);
    g_object_unref(pointer);
}

void EmulatedFtdi::control(Device& device, const uint8_t* setup, uint8_t* data, int& length,
                           int& status, Outcome& outcome) {
    const uint8_t requestType = setup[0];
    const uint8_t request = setup[1];
    const uint16_t value = word(setup + 2);
    const uint16_t index = word(setup + 4);
    const int wanted = std::min<int>(word(setup + 6), length);
    auto answer = [&](const std::string& bytes) {
        const int count = std::min<int>(static_cast<int>(bytes.size()), wanted);
        std::memcpy(data, bytes.data(), static_cast<std::size_t>(count));
        length = count;
        outcome.detail = " = " + std::to_string(count) + " bytes";
        outcome.answered = true;
    };
    length = 0;
    if (requestType == 0x80 && request == 6) {
        // GET_DESCRIPTOR: libusb reads the device's and configuration's from
        // sysfs, and asks the device for its strings only.
        const int which = value & 0xFF;
        const std::string text = which == 1   ? manufacturer
                                 : which == 2 ? device.facts.description
                                 : which == 3 ? device.serial
                                              : "";
        if ((value >> 8) != 3 || (which != 0 && text.empty())) {
            status = -EPIPE;
            return;
        }
        if (which == 0) {
            answer(std::string("\x04\x03\x09\x04", 4)); // English (US)
            return;
        }
        std::string bytes;
        bytes += static_cast<char>(2 + 2 * text.size());
        bytes += '\x03';
        for (const char c : text) {
            bytes += c;
            bytes += '\0';
        }
        answer(bytes);
        outcome.detail += " \"" + text + "\"";
        return;
    }
    if ((requestType & 0x60) != 0x40 || requestName(request) == nullptr) {
        status = -EPIPE;
        return;
    }
    const bool hChip = device.facts.release >= 0x0700;
    switch (request) {
    case sioReset:
        outcome.detail = value == 0 ? " sio" : value == 1 ? " purge-rx" : " purge-tx";
        break;
    case sioSetModemControl:
        outcome.detail = " " + hexByte(value) + " " + hexByte(value >> 8);
        break;
    case sioSetBaudRate: {
        char detail[64];
        std::snprintf(detail, sizeof detail, " %ld baud (0x%04x 0x%04x)",
                      baudOf(value, index, hChip), value, index);
        outcome.detail = detail;
        break;
    }
    case sioPollModemStatus:
        answer(std::string("\x01\x60", 2));
        break;
    case sioSetLatencyTimer:
        device.latency = static_cast<uint8_t>(value);
        outcome.detail = " " + std::to_string(value & 0xFF);
        break;
    case sioGetLatencyTimer:
        answer(std::string(1, static_cast<char>(device.latency)));
        break;
    case sioSetBitMode:
        device.outputMask = static_cast<uint8_t>(value & 0xFF);
        device.bitMode = static_cast<uint8_t>(value >> 8);
        outcome.detail = " " + hexByte(device.outputMask) + " " +
                         (device.bitMode == 0                     ? std::string("reset")
                          : device.bitMode == bitModeAsyncBitBang ? std::string("bitbang")
                                                                  : hexByte(device.bitMode));
        break;
    case sioReadPins: {
        // Unused inputs float high; the radio pulls D7 low while busy.
        uint8_t inputs = 0xFF;
        if ((this->status(device) & statusBusy) != 0) {
            inputs = static_cast<uint8_t>(inputs & ~busyPin);
        }
        const uint8_t mask = device.bitMode != 0 ? device.outputMask : 0;
        const uint8_t pins = static_cast<uint8_t>((device.pins & mask) | (inputs & ~mask));
        answer(std::string(1, static_cast<char>(pins)));
        outcome.detail = " = 0 " + hexByte(pins) + " status " +
                         hexByte((pins & busyPin) != 0 ? 0x00 : statusBusy);
        break;
    }
    case sioReadEeprom:
        answer(std::string("\xff\xff", 2)); // a blank EEPROM
        break;
    default:
        break;
    }
}

void EmulatedFtdi::bulkOut(Device& device, const uint8_t* bytes, int length, std::string& name) {
    name = "bulk-out " + std::to_string(length);
    if (bytes == nullptr || length <= 0) {
        return;
    }
    const bool radioLines =
        device.bitMode == bitModeAsyncBitBang && device.outputMask == radioOutputs;
    if (!radioLines) {
        name += " serial";
        return;
    }
    name += " pins " + emulatedDevice::hexBytes(bytes, static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        device.pins = bytes[i];
        device.radio->writeData(static_cast<uint8_t>(bytes[i] & device.outputMask));
    }
}
