// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedParport.h"

#include "support/deviceShim.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <umockdev.h>

using emulatedDevice::hexByte;
using emulatedDevice::writeFile;

struct EmulatedParport::Client : emulatedDevice::ClientState {
    bool registered = false; // the kernel registers the device at its first claim
    bool exclusive = false;
    int mode = IEEE1284_MODE_COMPAT;
    int flags = 0;
};

namespace {

const char* requestName(unsigned long request) {
    switch (request) {
    case PPSETMODE:
        return "PPSETMODE";
    case PPRSTATUS:
        return "PPRSTATUS";
    case PPRCONTROL:
        return "PPRCONTROL";
    case PPWCONTROL:
        return "PPWCONTROL";
    case PPFCONTROL:
        return "PPFCONTROL";
    case PPRDATA:
        return "PPRDATA";
    case PPWDATA:
        return "PPWDATA";
    case PPCLAIM:
        return "PPCLAIM";
    case PPRELEASE:
        return "PPRELEASE";
    case PPYIELD:
        return "PPYIELD";
    case PPEXCL:
        return "PPEXCL";
    case PPDATADIR:
        return "PPDATADIR";
    case PPNEGOT:
        return "PPNEGOT";
    case PPGETMODES:
        return "PPGETMODES";
    case PPGETMODE:
        return "PPGETMODE";
    case PPSETFLAGS:
        return "PPSETFLAGS";
    case PPGETFLAGS:
        return "PPGETFLAGS";
    default:
        return nullptr;
    }
}

int intArgument(const UMockdevIoctlData* data) {
    int value = 0;
    std::memcpy(&value, data->data, sizeof value);
    return value;
}

void setIntArgument(UMockdevIoctlData* data, int value) {
    std::memcpy(data->data, &value, sizeof value);
}

extern "C" {
gboolean onHandleRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<EmulatedParport*>(self)->onReadWrite(client, "read");
}
gboolean onHandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    return static_cast<EmulatedParport*>(self)->onReadWrite(client, "write");
}
}

} // namespace

bool EmulatedParport::buildTestbed(const Setup& setup, std::string& why) {
    const std::string bed = root();
    // The folders are there even when empty, so that nothing under /dev
    // falls through to the host's.
    if (!writeFile(bed, "dev/.keep", "", why)) {
        return false;
    }
    if (setup.withDevPort && !writeFile(bed, "dev/port", "", why)) {
        return false;
    }
    if (setup.noPort) {
        return true;
    }
    const bool written =
        writeFile(bed, "proc/sys/dev/parport/parport0/base-addr", "888\t0\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/parport0/irq", "-1\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/parport0/dma", "-1\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/parport0/modes", "PCSPP,TRISTATE\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/parport0/spintime", "500\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/parport0/devices/active", "none\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/default/spintime", "500\n", why) &&
        writeFile(bed, "proc/sys/dev/parport/default/timeslice", "200\n", why);
    if (!written || setup.noDeviceFile) {
        return written;
    }
    // A node with contents is a plain file; without, umockdev would make a
    // pty, whose line discipline has no business here.
    if (!addDevice("P: /devices/virtual/ppdev/parport0\n"
                   "N: parport0=00\n"
                   "E: SUBSYSTEM=ppdev\n"
                   "E: DEVNAME=/dev/parport0\n"
                   "E: MAJOR=99\n"
                   "E: MINOR=0\n"
                   "A: dev=99:0\n",
                   why)) {
        return false;
    }
    g_signal_connect(handler_, "handle-read", G_CALLBACK(onHandleRead), this);
    g_signal_connect(handler_, "handle-write", G_CALLBACK(onHandleWrite), this);
    return attachIoctl("/dev/parport0", why);
}

bool EmulatedParport::start(const Setup& setup, std::string& why) {
    setUp(setup);
    claimFault_ = setup.claimFault;
    ioctlFault_ = setup.ioctlFault;
    radio_ = std::make_unique<SimulatedRadio>(setup.simBusy, radioReport_);
    return buildTestbed(setup, why);
}

bool EmulatedParport::command(const std::string& line) {
    return carryOut(line, "ioctl-error", ioctlFault_, ioctls_);
}

long EmulatedParport::devPortSize() const {
    struct stat status {};
    if (::stat((root() + "/dev/port").c_str(), &status) != 0) {
        return -1;
    }
    return static_cast<long>(status.st_size);
}

uint8_t EmulatedParport::status() {
    return fixedStatus_ ? *fixedStatus_ : radio_->readStatus();
}

bool EmulatedParport::needClaim(const Client& state, Outcome& outcome) {
    if (!state.claimed) {
        outcome.fail(EINVAL); // ppdev: claim the port first
        return false;
    }
    return true;
}

emulatedDevice::ClientState* EmulatedParport::newClient(UMockdevIoctlClient*) {
    return new Client;
}

void EmulatedParport::closed(emulatedDevice::ClientState& base) {
    Client& state = static_cast<Client&>(base);
    if (state.claimed && owner_ == &state) {
        owner_ = nullptr; // the kernel releases a port left claimed
    }
    if (state.exclusive && state.registered) {
        exclusiveHeld_ = false;
    }
}

void EmulatedParport::emulate(UMockdevIoctlClient* client, emulatedDevice::ClientState& state,
                              unsigned long request, std::string& name, Outcome& outcome) {
    const char* known = requestName(request);
    name = known != nullptr ? known : "ioctl-" + hexByte(request & 0xFF);
    if (emulatedDevice::injected(ioctlFault_, ioctls_, name, outcome)) {
        return;
    }
    UMockdevIoctlData* data = nullptr;
    const std::size_t size = _IOC_DIR(request) != _IOC_NONE ? _IOC_SIZE(request) : 0;
    if (size > 0 && (data = emulatedDevice::ioctlArgument(client, size)) == nullptr) {
        outcome.fail(EFAULT);
        return;
    }
    answerRequest(data, static_cast<Client&>(state), request, outcome);
    if (data != nullptr) {
        g_object_unref(data); // writes the changed bytes back to the program
    }
}

void EmulatedParport::answerRequest(UMockdevIoctlData* data, Client& state, unsigned long request,
                                    Outcome& outcome) {
    auto fail = [&outcome](int error) { outcome.fail(error); };
    switch (request) {
    case PPEXCL:
        if (state.registered) {
            fail(EINVAL); // too late: the device is registered already
        } else {
            state.exclusive = true;
        }
        break;
    case PPCLAIM:
        if (emulatedDevice::injected(claimFault_, claims_, "PPCLAIM", outcome)) {
            break;
        } else if (state.claimed) {
            fail(EINVAL);
        } else if (owner_ != nullptr || (exclusiveHeld_ && !state.registered)) {
            // The kernel would make a second claim wait; a test must not hang.
            fail(EBUSY);
        } else {
            state.registered = true;
            exclusiveHeld_ = exclusiveHeld_ || state.exclusive;
            state.claimed = true;
            owner_ = &state;
        }
        break;
    case PPRELEASE:
        if (needClaim(state, outcome)) {
            state.claimed = false;
            owner_ = nullptr;
        }
        break;
    case PPYIELD:
        needClaim(state, outcome);
        break;
    case PPSETMODE:
        state.mode = intArgument(data);
        outcome.detail.append(1, ' ').append(hexByte(static_cast<unsigned>(state.mode)));
        break;
    case PPGETMODE:
        setIntArgument(data, state.mode);
        break;
    case PPGETMODES: {
        const unsigned modes = PARPORT_MODE_PCSPP | PARPORT_MODE_TRISTATE;
        std::memcpy(data->data, &modes, sizeof modes);
        outcome.detail += " modes=" + hexByte(modes);
        break;
    }
    case PPSETFLAGS:
        state.flags = intArgument(data) & PP_FLAGMASK;
        break;
    case PPGETFLAGS:
        setIntArgument(data, state.flags);
        break;
    case PPDATADIR:
        if (needClaim(state, outcome)) {
            reverse_ = intArgument(data) != 0;
            outcome.detail += reverse_ ? " 1" : " 0";
        }
        break;
    case PPWDATA:
        if (needClaim(state, outcome)) {
            data_ = data->data[0];
            outcome.detail.append(1, ' ').append(hexByte(data_));
            radio_->writeData(data_);
        }
        break;
    case PPRDATA:
        if (needClaim(state, outcome)) {
            data->data[0] = reverse_ ? 0xFF : data_;
            outcome.detail.append(1, ' ').append(hexByte(data->data[0]));
        }
        break;
    case PPRSTATUS:
        if (needClaim(state, outcome)) {
            const uint8_t value = status();
            data->data[0] = value;
            outcome.detail = " = 0 " + hexByte(value);
            outcome.answered = true;
        }
        break;
    case PPWCONTROL:
        if (needClaim(state, outcome)) {
            control_ = data->data[0];
            outcome.detail.append(1, ' ').append(hexByte(control_));
        }
        break;
    case PPRCONTROL:
        if (needClaim(state, outcome)) {
            data->data[0] = control_;
        }
        break;
    case PPFCONTROL:
        if (needClaim(state, outcome)) {
            ppdev_frob_struct frob{};
            std::memcpy(&frob, data->data, sizeof frob);
            control_ = static_cast<uint8_t>((control_ & ~frob.mask) ^ frob.val);
        }
        break;
    case PPNEGOT:
        // A latch and a synthesizer are no IEEE 1284 peripheral.
        if (needClaim(state, outcome) && intArgument(data) != IEEE1284_MODE_COMPAT) {
            fail(EIO);
        }
        break;
    default:
        fail(ENOTTY);
        break;
    }
}

// ppdev's read() and write() move bytes with an IEEE 1284 handshake; nothing
// the radio uses, so they are logged and refused.
bool EmulatedParport::onReadWrite(UMockdevIoctlClient* client, const char* what) {
    const std::lock_guard<std::mutex> guard(lock_);
    events_.write(emulatedDevice::Clients::stateOf(client).tag() + what + " = -1 EIO");
    umockdev_ioctl_client_complete(client, -1, EIO);
    return true;
}
