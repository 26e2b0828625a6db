// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the emulated devices (emulatedParport, emulatedFtdi and their kind)
// share: faults named by errno, the testbed's files, the numbered event log,
// commands from a FIFO while the program runs, and noticing a client that
// went away without a word.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevTestbed UMockdevTestbed;

namespace emulatedDevice {

// An errno from the N-th call on.
struct Fault {
    int error = 0;
    unsigned fromNth = 1;
};

// "EBUSY" or "EBUSY@3"; nothing when the text is no fault.
std::optional<Fault> parseFault(const std::string& text);
// "EACCES" or a number.
int errnoFromName(const std::string& name);
// "EACCES"; "E?" for one without a name here.
const char* errnoName(int error);
// deviceShim's DEVICE_SHIM_OPEN_FAIL entry for a fault ("EACCES@2") on path.
std::string openFailRule(const std::string& path, const std::string& fault);

// "27205,26965" as the simulated radio's busy channels.
std::vector<int32_t> busyChannels(const std::string& text);

std::string hexByte(unsigned value);
// The bytes as "01 00 03".
std::string hexBytes(const uint8_t* bytes, std::size_t count);

// The testbed's folder.
std::string testbedRoot(UMockdevTestbed* testbed);
// The preload reaches an emulated node through ROOT/ioctl/DEVNODE, a unix
// socket path, which is short: false with why when it does not fit.
bool socketPathFits(const std::string& root, const std::string& devnode, std::string& why);

// Writes root/path, making its folders; false with why when it cannot.
bool writeFile(const std::string& root, const std::string& path, const std::string& contents,
               std::string& why);

// One numbered line an event, flushed at once, in the order they happened.
class EventLog {
public:
    void setFile(std::FILE* file) { file_ = file; }
    // The caller holds the device's lock: lines keep the order of events.
    void write(const std::string& text);
    // Each line of a report (the simulated radio's) as an event of its own.
    void writeLines(const std::string& report);

private:
    std::FILE* file_ = nullptr;
    unsigned sequence_ = 0;
};

// Reads commands from a FIFO, one a line without its trailing blanks, on a
// thread of its own; a command that command() refuses is logged as such.
void followCommands(const std::string& fifo, std::function<bool(const std::string&)> command,
                    std::function<void(const std::string&)> log);

// umockdev 0.17 never says when a client goes: gone() is called once, on the
// handler's own thread, when the client's connection has closed.
void watchClient(UMockdevIoctlClient* client, std::function<void()> gone);

// Counts the clients still connected, for waiting until all have gone.
class Clients {
public:
    void connected();
    void gone();
    // Waits until every client has gone (closed or hung up).
    bool waitAllGone(int timeoutMs);

private:
    std::mutex lock_;
    int connected_ = 0;
};

} // namespace emulatedDevice
