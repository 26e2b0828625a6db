// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the emulated devices (emulatedParport, emulatedFtdi, emulatedGpio and
// their kind) share: faults named by errno, the testbed and its files, the
// numbered event log, the requests answered and logged, commands from a FIFO
// while the program runs, and noticing a client that went away without a
// word.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;
typedef struct _UMockdevTestbed UMockdevTestbed;

namespace emulatedDevice {

// An errno from the N-th call on. With a request named ("PPRSTATUS"), every
// call fails from the N-th call of that request on: the device gone at the
// event a test means ("the third status read"), which one more call of
// another kind before it does not move.
struct Fault {
    int error = 0;
    unsigned fromNth = 1;
    std::string request;       // empty: every call counts
    unsigned requestCalls = 0; // the calls of the request named, so far
};

// What every device is set up with, besides its own: its log, and the radio
// behind it.
struct Setup {
    std::FILE* log = nullptr;
    std::vector<int32_t> simBusy;  // the simulated radio's busy channels
    std::optional<uint8_t> status; // a fixed raw status instead of the radio's
};

// "EBUSY", "EBUSY@3", "ENODEV@PPRSTATUS" or "ENODEV@PPRSTATUS:3" (from the
// third PPRSTATUS on); nothing when the text is no fault.
std::optional<Fault> parseFault(const std::string& text);

// What one request of the program came to.
struct Outcome {
    long result = 0;
    int error = 0;
    std::string detail;    // what the log says of it besides its name
    bool answered = false; // the detail holds the answer (" = 0 0x80"): logged as it stands
    void fail(int errorNumber) {
        result = -1;
        error = errorNumber;
    }
};

// Counts one more call (calls), a call of request (its name in the log,
// "PPRSTATUS"); when the fault fails it, the outcome fails with the fault's
// errno, " (injected)" in the log, and the call is not to be answered
// otherwise: true.
bool injected(std::optional<Fault>& fault, unsigned& calls, const std::string& request,
              Outcome& outcome);

// The argument of the client's ioctl: size bytes of the program's memory,
// written back to it when unreferenced; nullptr when it cannot be read.
UMockdevIoctlData* ioctlArgument(UMockdevIoctlClient* client, std::size_t size);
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

// What a device knows of each open of its node ("#N" in the log).
struct ClientState {
    virtual ~ClientState() = default;
    // "#N ", which begins the client's lines in the log.
    std::string tag() const;
    int id = 0;
    bool claimed = false; // the device (or an interface of it) is this client's
    bool closed = false;  // it said it closes (deviceShim's close notice)
};

// The clients of a device's nodes: numbered in the order they open, their
// opens, closes and hang-ups logged, counted while connected.
class Clients {
public:
    // A new client, with the device's state for it (freed with the client):
    // "#N open NODE" is logged under lock; released is called under lock
    // when the client goes without a close, after "#N hangup" is logged.
    void add(UMockdevIoctlClient* client, ClientState* state, std::mutex& lock, EventLog& log,
             std::function<void(ClientState&)> released);
    static ClientState& stateOf(UMockdevIoctlClient* client);
    // The close notice, the caller holding the lock: "#N close" is logged.
    static void closing(ClientState& state, EventLog& log);
    // Waits until every client has gone (closed or hung up).
    bool waitAllGone(int timeoutMs);

private:
    std::mutex lock_;
    int connected_ = 0;
    int opened_ = 0;
};

// What every emulated device is besides its own requests: a testbed, a lock
// its handlers and commands take, its event log, its clients, its ioctls
// answered and logged, and commands while the program runs.
class EmulatedDevice {
public:
    // The testbed, empty; removed with the device.
    EmulatedDevice();
    virtual ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // The testbed's folder.
    std::string root() const;
    // A command while the program runs (see each device); false for an
    // unknown one.
    virtual bool command(const std::string& line) = 0;
    // Reads commands from a FIFO, one a line, on a thread of its own.
    void followCommands(const std::string& fifo);
    void log(const std::string& text);
    // Waits until every client has gone (closed or hung up).
    bool waitClosed(int timeoutMs) { return clients_.waitAllGone(timeoutMs); }

    // umockdev's handlers, on its worker thread: a client is numbered and
    // logged as it opens a node; its ioctls go to emulate(), and what each
    // came to is logged, then what the radio reported meanwhile; its close
    // (deviceShim's notice) or hang-up is logged, then closed() or hungUp().
    void onConnected(UMockdevIoctlClient* client);
    bool onIoctl(UMockdevIoctlClient* client);

protected:
    // Takes what every device is set up with: the log, a fixed status.
    void setUp(const Setup& setup);
    // Carries out and logs ("command LINE"), under the lock, one of the
    // commands every device takes: "status BYTE" (the raw status register
    // fixed), "radio" (the simulated radio answers again) and "FAULT ERRNO"
    // (faultCommand: fault fails every call counted in calls from the next
    // one on); own is tried for any other (the device's own, false when it
    // does not know it). False for one refused or unknown.
    bool carryOut(const std::string& line, const std::string& faultCommand,
                  std::optional<Fault>& fault, const unsigned& calls,
                  const std::function<bool()>& own = nullptr);

    // Adds a device from umockdev's text form ("P: /devices/...\nN: ...");
    // false with why.
    bool addDevice(const std::string& description, std::string& why);
    // Answers the ioctls on node, a device file of the testbed; false with
    // why (the preload reaches it through ROOT/ioctl/NODE, a unix socket
    // path, which is short).
    bool attachIoctl(const std::string& node, std::string& why);

    // The device's state for a new client, which opened the node it names.
    virtual ClientState* newClient(UMockdevIoctlClient* client) = 0;
    // Answers one ioctl, under the lock: its name for the log ("PPCLAIM";
    // left empty, the request is not logged) and what it came to.
    virtual void emulate(UMockdevIoctlClient* client, ClientState& state, unsigned long request,
                         std::string& name, Outcome& outcome) = 0;
    // The kernel's clean-up of what a client held, under the lock: once it
    // closed the node, or once it went without a close.
    virtual void closed(ClientState& state) = 0;
    virtual void hungUp(ClientState& state) { closed(state); }

    mutable std::mutex lock_;
    EventLog events_;
    Clients clients_;
    // The raw status register that stands in for the radio's, while there is one.
    std::optional<uint8_t> fixedStatus_;
    // What the simulated radios behind the device report, logged after each
    // request.
    std::ostringstream radioReport_;
    // The nodes' handler, to which a device may connect its own (read, write).
    UMockdevIoctlBase* handler_ = nullptr;

private:
    // Logs the client's request as its outcome says ("#N NAME DETAIL = 0",
    // "... = -1 EBUSY", or the answered detail), then what the radio
    // reported meanwhile, and answers the program; under the lock.
    void answer(UMockdevIoctlClient* client, const ClientState& state, const std::string& name,
                const Outcome& outcome);

    UMockdevTestbed* testbed_ = nullptr;
    std::vector<std::string> attached_;
};

} // namespace emulatedDevice
