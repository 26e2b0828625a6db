// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedDevice.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <glib.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <umockdev.h>

namespace emulatedDevice {

int errnoFromName(const std::string& name) {
    for (const int error : {EACCES, ENOENT, EBUSY, ENODEV, ENXIO, EIO, EINVAL, EPERM, EAGAIN,
                            ENODATA, EPIPE, ETIMEDOUT}) {
        if (name == errnoName(error)) {
            return error;
        }
    }
    return std::atoi(name.c_str());
}

const char* errnoName(int error) {
    switch (error) {
    case 0:
        return "0";
    case EACCES:
        return "EACCES";
    case ENOENT:
        return "ENOENT";
    case EBUSY:
        return "EBUSY";
    case ENODEV:
        return "ENODEV";
    case ENXIO:
        return "ENXIO";
    case EIO:
        return "EIO";
    case EINVAL:
        return "EINVAL";
    case ENOTTY:
        return "ENOTTY";
    case EPERM:
        return "EPERM";
    case EFAULT:
        return "EFAULT";
    case EAGAIN:
        return "EAGAIN";
    case ENODATA:
        return "ENODATA";
    case EPIPE:
        return "EPIPE";
    case ETIMEDOUT:
        return "ETIMEDOUT";
    default:
        return "E?";
    }
}

std::optional<Fault> parseFault(const std::string& text) {
    const std::size_t at = text.find('@');
    Fault fault;
    fault.error = errnoFromName(text.substr(0, at));
    if (at != std::string::npos) {
        fault.fromNth = static_cast<unsigned>(std::strtoul(text.c_str() + at + 1, nullptr, 0));
    }
    if (fault.error <= 0 || fault.fromNth == 0) {
        return std::nullopt;
    }
    return fault;
}

std::string openFailRule(const std::string& path, const std::string& fault) {
    const std::size_t at = fault.find('@');
    return path + ":" +
           (at == std::string::npos ? fault + ":1"
                                    : fault.substr(0, at) + ":" + fault.substr(at + 1));
}

CommandOutcome sharedCommand(const std::string& line, std::optional<uint8_t>& fixedStatus,
                             const std::string& faultCommand, std::optional<Fault>& fault,
                             unsigned calls) {
    if (line.rfind("status ", 0) == 0) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + 7, &end, 0);
        if (end == line.c_str() + 7 || value > 0xFF) {
            return CommandOutcome::Refused;
        }
        fixedStatus = static_cast<uint8_t>(value);
        return CommandOutcome::Done;
    }
    if (line == "radio") {
        fixedStatus.reset();
        return CommandOutcome::Done;
    }
    const std::string prefix = faultCommand + " ";
    if (line.rfind(prefix, 0) == 0) {
        const std::optional<Fault> parsed = parseFault(line.substr(prefix.size()));
        if (!parsed) {
            return CommandOutcome::Refused;
        }
        fault = Fault{parsed->error, calls + 1};
        return CommandOutcome::Done;
    }
    return CommandOutcome::Other;
}

std::vector<int32_t> busyChannels(const std::string& text) {
    std::vector<int32_t> channels;
    std::istringstream list(text);
    for (std::string channel; std::getline(list, channel, ',');) {
        channels.push_back(static_cast<int32_t>(std::strtol(channel.c_str(), nullptr, 10)));
    }
    return channels;
}

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value & 0xFFu);
    return text;
}

std::string hexBytes(const uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += (i == 0 ? "" : " ") + std::string(digits);
    }
    return text;
}

std::string testbedRoot(UMockdevTestbed* testbed) {
    gchar* root = umockdev_testbed_get_root_dir(testbed);
    std::string text = root;
    g_free(root);
    return text;
}

bool socketPathFits(const std::string& root, const std::string& devnode, std::string& why) {
    if ((root + "/ioctl/" + devnode).size() >= sizeof(sockaddr_un{}.sun_path)) {
        why = "the testbed " + root + " is too deep for a unix socket path: use a shorter TMPDIR";
        return false;
    }
    return true;
}

bool writeFile(const std::string& root, const std::string& path, const std::string& contents,
               std::string& why) {
    const std::string full = root + "/" + path;
    const std::string folder = full.substr(0, full.rfind('/'));
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    std::ofstream file(full);
    file << contents;
    if (!file.flush()) {
        why = "cannot write " + full;
        return false;
    }
    return true;
}

void EventLog::write(const std::string& text) {
    if (file_ != nullptr) {
        std::fprintf(file_, "%u %s\n", ++sequence_, text.c_str());
        std::fflush(file_);
    }
}

void EventLog::writeLines(const std::string& report) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        write(line);
    }
}

void followCommands(const std::string& fifo, std::function<bool(const std::string&)> command,
                    std::function<void(const std::string&)> log) {
    std::thread([fifo, command = std::move(command), log = std::move(log)] {
        // Read and write: the FIFO stays open while writers come and go.
        std::fstream in(fifo, std::ios::in | std::ios::out);
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() &&
                   (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
                line.pop_back();
            }
            if (!command(line)) {
                log("command refused: " + line);
            }
        }
    }).detach();
}

namespace {

struct Watch {
    UMockdevIoctlClient* client;
    std::function<void()> gone;
};

extern "C" gboolean onWatch(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    if (umockdev_ioctl_client_get_connected(watch->client)) {
        return G_SOURCE_CONTINUE;
    }
    watch->gone();
    return G_SOURCE_REMOVE;
}

extern "C" void freeWatch(gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    g_object_unref(watch->client);
    delete watch;
}

} // namespace

void watchClient(UMockdevIoctlClient* client, std::function<void()> gone) {
    GSource* watch = g_timeout_source_new(20);
    g_source_set_callback(
        watch, onWatch,
        new Watch{static_cast<UMockdevIoctlClient*>(g_object_ref(client)), std::move(gone)},
        freeWatch);
    g_source_attach(watch, g_main_context_get_thread_default());
    g_source_unref(watch);
}

void Clients::add(UMockdevIoctlClient* client, ClientState* state, std::mutex& lock, EventLog& log,
                  std::function<void(ClientState&)> released) {
    {
        const std::lock_guard<std::mutex> guard(lock);
        {
            const std::lock_guard<std::mutex> count(lock_);
            state->id = ++opened_;
            ++connected_;
        }
        log.write("#" + std::to_string(state->id) + " open " +
                  umockdev_ioctl_client_get_devnode(client));
    }
    g_object_set_data_full(G_OBJECT(client), "emulated-device-state", state,
                           [](gpointer data) { delete static_cast<ClientState*>(data); });
    watchClient(client, [this, state, &lock, &log, released = std::move(released)] {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!state->closed) {
                // Gone without close(): killed or crashed.
                log.write("#" + std::to_string(state->id) +
                          (state->claimed ? " hangup (still claimed)" : " hangup"));
                released(*state);
            }
        }
        const std::lock_guard<std::mutex> count(lock_);
        --connected_;
    });
}

ClientState& Clients::stateOf(UMockdevIoctlClient* client) {
    return *static_cast<ClientState*>(g_object_get_data(G_OBJECT(client), "emulated-device-state"));
}

void Clients::closing(ClientState& state, EventLog& log) {
    log.write("#" + std::to_string(state.id) +
              (state.claimed ? " close (still claimed)" : " close"));
    state.closed = true;
}

bool Clients::waitAllGone(int timeoutMs) {
    for (int waited = 0;; waited += 10) {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            if (connected_ <= 0) {
                return true;
            }
        }
        if (waited >= timeoutMs) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void EmulatedDevice::followCommands(const std::string& fifo) {
    emulatedDevice::followCommands(
        fifo, [this](const std::string& line) { return command(line); },
        [this](const std::string& text) { log(text); });
}

void EmulatedDevice::log(const std::string& text) {
    const std::lock_guard<std::mutex> guard(lock_);
    events_.write(text);
}

} // namespace emulatedDevice
