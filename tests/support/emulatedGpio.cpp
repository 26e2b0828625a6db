// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedGpio.h"

#include "radio/wiring.h"
#include "support/gpioLineShim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <linux/gpio.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

using emulatedDevice::hexByte;

struct EmulatedGpio::Client : emulatedDevice::ClientState {
    std::vector<uint32_t> handles; // requested through this open, not closed yet
};

namespace {

const char* const chipName = "gpiochip0";
const char* const chipLabel = "emulated-gpio";

// The radio's outputs among the wiring, in its order, and their bits.
constexpr std::array<uint8_t, 4> outputBits = {wiring::frame, wiring::clock, wiring::dataInverted,
                                               wiring::transmitKey};
constexpr std::size_t busyIndex = 4;

void copyName(char* field, const std::string& text) {
    std::memset(field, 0, GPIO_MAX_NAME_SIZE);
    std::strncpy(field, text.c_str(), GPIO_MAX_NAME_SIZE - 1);
}

std::string joined(const std::vector<unsigned>& numbers) {
    std::string text;
    for (const unsigned number : numbers) {
        text += text.empty() ? "" : ",";
        text += std::to_string(number);
    }
    return text;
}

std::string levels(const uint8_t* values, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "" : ",";
        text += values[i] != 0 ? '1' : '0';
    }
    return text;
}

const char* requestName(unsigned long request) {
    switch (request) {
    case GPIO_GET_CHIPINFO_IOCTL:
        return "GPIO_GET_CHIPINFO";
    case GPIO_GET_LINEINFO_IOCTL:
        return "GPIO_GET_LINEINFO";
    case GPIO_GET_LINEHANDLE_IOCTL:
        return "GPIO_GET_LINEHANDLE";
    case GPIO_GET_LINEEVENT_IOCTL:
        return "GPIO_GET_LINEEVENT";
    case gpioHandleGetValues:
        return "GPIOHANDLE_GET_LINE_VALUES";
    case gpioHandleSetValues:
        return "GPIOHANDLE_SET_LINE_VALUES";
    case gpioHandleSetConfig:
        return "GPIOHANDLE_SET_CONFIG";
    default:
        return nullptr;
    }
}

} // namespace

emulatedDevice::ClientState* EmulatedGpio::newClient(UMockdevIoctlClient*) {
    return new Client;
}

bool EmulatedGpio::buildTestbed(const Setup& setup, std::string& why) {
    // The folder is there even when empty, so that nothing under /dev falls
    // through to the host's.
    if (!emulatedDevice::writeFile(root(), "dev/.keep", "", why)) {
        return false;
    }
    if (setup.noChip) {
        return true;
    }
    // The node has contents, so that it is a plain file rather than the pty
    // umockdev would make.
    if (!addDevice("P: /devices/platform/gpio-emulated/gpiochip0\n"
                   "N: gpiochip0=00\n"
                   "E: SUBSYSTEM=gpio\n"
                   "E: DEVNAME=/dev/gpiochip0\n"
                   "E: MAJOR=254\n"
                   "E: MINOR=0\n"
                   "A: dev=254:0\n",
                   why)) {
        return false;
    }
    // Where libgpiod makes sure the node is a GPIO chip's: the kernel's
    // attribute ends in a newline, which libgpiod leaves out (umockdev writes
    // none), and the bus lists the chip.
    if (!emulatedDevice::writeFile(root(), "sys/devices/platform/gpio-emulated/gpiochip0/dev",
                                   "254:0\n", why)) {
        return false;
    }
    const std::string link = root() + "/sys/bus/gpio/devices/gpiochip0";
    if (::access(link.c_str(), F_OK) != 0) {
        why = "umockdev made no " + link;
        return false;
    }
    const std::string node = root() + "/dev/gpiochip0";
    gid_t group = 0;
    if (!setup.group.empty()) {
        const struct group* entry = ::getgrnam(setup.group.c_str());
        if (entry == nullptr) {
            why = "no group " + setup.group + " on this machine";
            return false;
        }
        group = entry->gr_gid;
    }
    if (::chown(node.c_str(), 0, group) != 0 || ::chmod(node.c_str(), setup.mode) != 0) {
        why = "cannot set the owner and mode of " + node + ": " + std::strerror(errno);
        return false;
    }
    return attachIoctl("/dev/gpiochip0", why);
}

bool EmulatedGpio::start(const Setup& setup, std::string& why) {
    wiring_ = setup.wiring;
    lines_.resize(setup.lineCount);
    for (unsigned offset = 0; offset < setup.lineCount; ++offset) {
        lines_[offset].name = "GPIO" + std::to_string(offset);
    }
    for (const auto& [offset, consumer] : setup.used) {
        if (offset >= setup.lineCount) {
            why = "no line " + std::to_string(offset) + " to be used";
            return false;
        }
        lines_[offset].used = true;
        lines_[offset].output = true;
        lines_[offset].consumer = consumer;
    }
    setUp(setup);
    ioctlFault_ = setup.ioctlFault;
    radio_ = std::make_unique<SimulatedRadio>(setup.simBusy, radioReport_);
    return buildTestbed(setup, why);
}

bool EmulatedGpio::command(const std::string& line) {
    return carryOut(line, "ioctl-error", ioctlFault_, ioctls_);
}

uint8_t EmulatedGpio::status() {
    return fixedStatus_ ? *fixedStatus_ : radio_->readStatus();
}

uint8_t EmulatedGpio::outputByte() const {
    uint8_t byte = 0;
    for (std::size_t i = 0; i < outputBits.size(); ++i) {
        const unsigned offset = wiring_[i];
        if (offset < lines_.size() && lines_[offset].level) {
            byte |= outputBits[i];
        }
    }
    return byte;
}

void EmulatedGpio::chipInfo(UMockdevIoctlData* data, Outcome& outcome) {
    gpiochip_info info{};
    copyName(info.name, chipName);
    copyName(info.label, chipLabel);
    info.lines = static_cast<uint32_t>(lines_.size());
    std::memcpy(data->data, &info, sizeof info);
    outcome.detail = std::string(" = 0 ") + chipName + " [" + chipLabel + "] " +
                     std::to_string(info.lines) + " lines";
    outcome.answered = true;
}

void EmulatedGpio::lineInfo(UMockdevIoctlData* data, Outcome& outcome) {
    gpioline_info info{};
    std::memcpy(&info, data->data, sizeof info);
    const unsigned offset = info.line_offset;
    if (offset >= lines_.size()) {
        outcome.fail(EINVAL);
        outcome.detail.assign(1, ' ').append(std::to_string(offset));
        return;
    }
    const Line& line = lines_[offset];
    info.flags = (line.used ? GPIOLINE_FLAG_KERNEL : 0) | (line.output ? GPIOLINE_FLAG_IS_OUT : 0);
    copyName(info.name, line.name);
    copyName(info.consumer, line.consumer);
    std::memcpy(data->data, &info, sizeof info);
    outcome.detail = std::string(" ") + std::to_string(offset) + " = 0 \"" + line.name + "\"" +
                     (line.used ? " used by \"" + line.consumer + "\"" : " free") +
                     (line.output ? " output" : "");
    outcome.answered = true;
}

void EmulatedGpio::requestLines(Client& state, UMockdevIoctlData* data, Outcome& outcome) {
    gpiohandle_request request{};
    std::memcpy(&request, data->data, sizeof request);
    const bool output = (request.flags & GPIOHANDLE_REQUEST_OUTPUT) != 0;
    std::vector<unsigned> offsets(request.lineoffsets,
                                  request.lineoffsets + std::min<uint32_t>(request.lines, 64));
    request.consumer_label[GPIO_MAX_NAME_SIZE - 1] = '\0';
    const std::string consumer = request.consumer_label;
    outcome.detail = std::string(" ") + joined(offsets) + (output ? " output " : " input ") +
                     (output ? levels(request.default_values, offsets.size()) + " " : "") + "\"" +
                     consumer + "\"";
    auto fail = [&outcome](int error) { outcome.fail(error); };
    if (request.lines == 0 || request.lines > GPIOHANDLES_MAX ||
        ((request.flags & GPIOHANDLE_REQUEST_INPUT) != 0 && output)) {
        fail(EINVAL);
        return;
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] >= lines_.size()) {
            fail(EINVAL);
            return;
        }
        for (std::size_t before = 0; before < i; ++before) {
            if (offsets[before] == offsets[i]) {
                fail(EBUSY);
                return;
            }
        }
        if (lines_[offsets[i]].used) {
            fail(EBUSY);
            return;
        }
    }
    const uint32_t number = gpioHandleNumberBase + ++nextHandle_;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        Line& line = lines_[offsets[i]];
        line.used = true;
        line.consumer = consumer;
        line.output = output;
        if (output) {
            line.level = request.default_values[i] != 0;
        }
    }
    handles_[number] = Handle{state.id, offsets, output};
    state.handles.push_back(number);
    state.claimed = true;
    request.fd = static_cast<int>(number);
    std::memcpy(data->data, &request, sizeof request);
    outcome.detail += " = 0 handle " + std::to_string(number - gpioHandleNumberBase);
    if (output) {
        // The lines take their first levels: the radio sees them.
        const uint8_t byte = outputByte();
        radio_->writeData(byte);
        outcome.detail += " lines " + hexByte(byte);
    }
    outcome.answered = true;
}

void EmulatedGpio::handleCall(const Client& state, unsigned long request, UMockdevIoctlData* data,
                              Outcome& outcome) {
    GpioHandleCall call{};
    std::memcpy(&call, data->data, sizeof call);
    const auto found = handles_.find(call.handle);
    outcome.detail = " handle " + std::to_string(call.handle - gpioHandleNumberBase);
    if (found == handles_.end() || found->second.client != state.id) {
        outcome.fail(EBADF);
        return;
    }
    Handle& handle = found->second;
    gpiohandle_data values{};
    std::memcpy(&values, call.argument, sizeof values);
    const std::size_t count = handle.offsets.size();
    if (request == gpioHandleSetValues) {
        if (!handle.output) {
            outcome.fail(EPERM); // the kernel sets no input line
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            lines_[handle.offsets[i]].level = values.values[i] != 0;
        }
        const uint8_t byte = outputByte();
        radio_->writeData(byte);
        outcome.detail +=
            std::string(" ") + levels(values.values, count) + " = 0 lines " + hexByte(byte);
    } else if (request == gpioHandleGetValues) {
        // The busy line is low while the status register has bit 7 set, as
        // pin 11 through the parallel port's inverting status bit.
        const bool busyLow = (status() & wiring::statusBusy) != 0;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned offset = handle.offsets[i];
            values.values[i] = offset == wiring_[busyIndex] ? !busyLow
                               : lines_[offset].level       ? 1
                                                            : 0;
        }
        std::memcpy(call.argument, &values, sizeof values);
        std::memcpy(data->data, &call, sizeof call);
        const bool busyRead = std::find(handle.offsets.begin(), handle.offsets.end(),
                                        wiring_[busyIndex]) != handle.offsets.end();
        outcome.detail +=
            " = 0 " + levels(values.values, count) +
            (busyRead ? " status " + hexByte(busyLow ? wiring::statusBusy : 0) : std::string());
    } else {
        outcome.fail(EINVAL); // nothing the radio's lines want changed
        return;
    }
    outcome.answered = true;
}

std::string EmulatedGpio::release(Client& state, uint32_t number) {
    std::erase(state.handles, number);
    state.claimed = !state.handles.empty();
    const auto found = handles_.find(number);
    if (found == handles_.end()) {
        return " (no such handle)";
    }
    for (const unsigned offset : found->second.offsets) {
        Line& line = lines_[offset];
        line.used = false;
        line.consumer.clear();
        // A released output keeps its level until something else drives it.
    }
    std::string text = " (lines " + joined(found->second.offsets) + " free)";
    handles_.erase(found);
    return text;
}

// The preload's notice of a handle the program closed: never counted, never
// failing, as no kernel's close fails.
void EmulatedGpio::closeHandle(UMockdevIoctlClient* client, Client& state, std::string& name,
                               Outcome& outcome) {
    uint32_t number = 0;
    if (UMockdevIoctlData* data = emulatedDevice::ioctlArgument(client, sizeof number)) {
        std::memcpy(&number, data->data, sizeof number);
        g_object_unref(data);
    }
    name = "handle " + std::to_string(number - gpioHandleNumberBase) + " close";
    outcome.detail = release(state, number);
    outcome.answered = true;
}

// A program that ends frees its handles with it.
void EmulatedGpio::hungUp(emulatedDevice::ClientState& base) {
    Client& state = static_cast<Client&>(base);
    for (const uint32_t number : std::vector<uint32_t>(state.handles)) {
        events_.write(state.tag() + "handle " + std::to_string(number - gpioHandleNumberBase) +
                      " gone" + release(state, number));
    }
}

void EmulatedGpio::emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& base,
                           unsigned long request, std::string& name, Outcome& outcome) {
    Client& state = static_cast<Client&>(base);
    if (request == gpioHandleCloseNotice) {
        closeHandle(client, state, name, outcome);
        return;
    }
    const char* known = requestName(request);
    name = known != nullptr ? known : "ioctl-" + hexByte(request & 0xFF);
    if (emulatedDevice::injected(ioctlFault_, ioctls_, name, outcome)) {
        return;
    }
    if (known == nullptr) {
        outcome.fail(ENOTTY);
        return;
    }
    UMockdevIoctlData* data = emulatedDevice::ioctlArgument(client, _IOC_SIZE(request));
    if (data == nullptr) {
        outcome.fail(EFAULT);
        return;
    }
    switch (request) {
    case GPIO_GET_CHIPINFO_IOCTL:
        chipInfo(data, outcome);
        break;
    case GPIO_GET_LINEINFO_IOCTL:
        lineInfo(data, outcome);
        break;
    case GPIO_GET_LINEHANDLE_IOCTL:
        requestLines(state, data, outcome);
        break;
    case gpioHandleGetValues:
    case gpioHandleSetValues:
    case gpioHandleSetConfig:
        handleCall(state, request, data, outcome);
        break;
    default:
        // Edge events would want a descriptor that reads: the radio has none.
        outcome.fail(EINVAL);
        break;
    }
    g_object_unref(data); // writes the changed bytes back to the program
}
