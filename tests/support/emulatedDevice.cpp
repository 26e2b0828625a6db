// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/emulatedDevice.h"

#include "support/deviceShim.h"

#include <cctype>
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
        std::string when = text.substr(at + 1);
        if (!when.empty() && std::isdigit(static_cast<unsigned char>(when.front())) == 0) {
            const std::size_t colon = when.find(':');
            fault.request = when.substr(0, colon);
            when = colon == std::string::npos ? "1" : when.substr(colon + 1);
        }
        char* end = nullptr;
        fault.fromNth = static_cast<unsigned>(std::strtoul(when.c_str(), &end, 0));
        if (end == when.c_str() || *end != '\0') {
            return std::nullopt;
        }
    }
    if (fault.error <= 0 || fault.fromNth == 0) {
        return std::nullopt;
    }
    return fault;
}

bool injected(std::optional<Fault>& fault, unsigned& calls, const std::string& request,
              Outcome& outcome) {
    ++calls;
    if (!fault) {
        return false;
    }
    if (!fault->request.empty() && request == fault->request) {
        ++fault->requestCalls;
    }
    if ((fault->request.empty() ? calls : fault->requestCalls) < fault->fromNth) {
        return false;
    }
    outcome.fail(fault->error);
    outcome.detail = " (injected)";
    return true;
}

UMockdevIoctlData* ioctlArgument(UMockdevIoctlClient* client, std::size_t size) {
    GError* error = nullptr;
    UMockdevIoctlData* data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    g_clear_error(&error);
    return data;
}

std::string openFailRule(const std::string& path, const std::string& fault) {
    const std::size_t at = fault.find('@');
    return path + ":" +
           (at == std::string::npos ? fault + ":1"
                                    : fault.substr(0, at) + ":" + fault.substr(at + 1));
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
        if (i != 0) {
            text += ' ';
        }
        text += digits;
    }
    return text;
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
        log.write(state->tag() + "open " + umockdev_ioctl_client_get_devnode(client));
    }
    g_object_set_data_full(G_OBJECT(client), "emulated-device-state", state,
                           [](gpointer data) { delete static_cast<ClientState*>(data); });
    watchClient(client, [this, state, &lock, &log, released = std::move(released)] {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!state->closed) {
                // Gone without close(): killed or crashed.
                log.write(state->tag() + (state->claimed ? "hangup (still claimed)" : "hangup"));
                released(*state);
            }
        }
        const std::lock_guard<std::mutex> count(lock_);
        --connected_;
    });
}

std::string ClientState::tag() const {
    // Appended, not prefixed: GCC 12 warns of the copies a prefix makes in
    // Release builds.
    std::string text(1, '#');
    text.append(std::to_string(id)).append(1, ' ');
    return text;
}

ClientState& Clients::stateOf(UMockdevIoctlClient* client) {
    return *static_cast<ClientState*>(g_object_get_data(G_OBJECT(client), "emulated-device-state"));
}

void Clients::closing(ClientState& state, EventLog& log) {
    log.write(state.tag() + (state.claimed ? "close (still claimed)" : "close"));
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

namespace {

extern "C" {
void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer device) {
    static_cast<EmulatedDevice*>(device)->onConnected(client);
}
gboolean onHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer device) {
    return static_cast<EmulatedDevice*>(device)->onIoctl(client);
}
}

} // namespace

EmulatedDevice::EmulatedDevice()
    : handler_(static_cast<UMockdevIoctlBase*>(g_object_new(UMOCKDEV_TYPE_IOCTL_BASE, nullptr))),
      testbed_(umockdev_testbed_new()) {
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(onHandleIoctl), this);
    g_signal_connect(handler_, "client-connected", G_CALLBACK(onClientConnected), this);
}

EmulatedDevice::~EmulatedDevice() {
    for (const std::string& node : attached_) {
        umockdev_testbed_detach_ioctl(testbed_, node.c_str(), nullptr);
    }
    g_clear_object(&handler_);
    g_clear_object(&testbed_); // removes the folder
}

std::string EmulatedDevice::root() const {
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string text = root;
    g_free(root);
    return text;
}

bool EmulatedDevice::addDevice(const std::string& description, std::string& why) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, description.c_str(), &error)) {
        why = error->message;
        g_error_free(error);
        return false;
    }
    return true;
}

bool EmulatedDevice::attachIoctl(const std::string& node, std::string& why) {
    if ((root() + "/ioctl/" + node).size() >= sizeof(sockaddr_un{}.sun_path)) {
        why = "the testbed " + root() + " is too deep for a unix socket path: use a shorter TMPDIR";
        return false;
    }
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, node.c_str(), handler_, &error)) {
        why = error->message;
        g_error_free(error);
        return false;
    }
    attached_.push_back(node);
    return true;
}

void EmulatedDevice::setUp(const Setup& setup) {
    events_.setFile(setup.log);
    fixedStatus_ = setup.status;
}

bool EmulatedDevice::carryOut(const std::string& line, const std::string& faultCommand,
                              std::optional<Fault>& fault, const unsigned& calls,
                              const std::function<bool()>& own) {
    const std::lock_guard<std::mutex> guard(lock_);
    const std::string prefix = faultCommand + " ";
    if (line.rfind("status ", 0) == 0) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + 7, &end, 0);
        if (end == line.c_str() + 7 || value > 0xFF) {
            return false;
        }
        fixedStatus_ = static_cast<uint8_t>(value);
    } else if (line == "radio") {
        fixedStatus_.reset();
    } else if (line.rfind(prefix, 0) == 0) {
        const std::optional<Fault> parsed = parseFault(line.substr(prefix.size()));
        if (!parsed || !parsed->request.empty()) {
            return false;
        }
        fault = parsed;
        fault->fromNth = calls + 1;
    } else if (!own || !own()) {
        return false;
    }
    events_.write("command " + line);
    return true;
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

void EmulatedDevice::onConnected(UMockdevIoctlClient* client) {
    clients_.add(client, newClient(client), lock_, events_,
                 [this](ClientState& state) { hungUp(state); });
}

bool EmulatedDevice::onIoctl(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    ClientState& state = Clients::stateOf(client);
    const std::lock_guard<std::mutex> guard(lock_);
    if (request == deviceCloseNotice) {
        Clients::closing(state, events_);
        closed(state);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    std::string name;
    Outcome outcome;
    emulate(client, state, request, name, outcome);
    answer(client, state, name, outcome);
    return true;
}

void EmulatedDevice::answer(UMockdevIoctlClient* client, const ClientState& state,
                            const std::string& name, const Outcome& outcome) {
    if (!name.empty()) {
        const std::string said = outcome.result != 0
                                     ? " = -1 " + std::string(errnoName(outcome.error))
                                 : outcome.answered ? std::string()
                                                    : std::string(" = 0");
        events_.write(state.tag() + name + outcome.detail + said);
    }
    events_.writeLines(radioReport_.str());
    radioReport_.str({});
    umockdev_ioctl_client_complete(client, outcome.result, outcome.error);
}

} // namespace emulatedDevice
