// SPDX-License-Identifier: GPL-3.0-or-later
// Set-and-get pairs ("F", then "f") over one loopback connection: the real
// program on the simulated radio against Hamlib's rigctld serving its dummy
// radio (-m 1). Each F alternates between two channels, so that every pair
// loads the synthesizer once.
#include "support/loopbackConnection.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// A server process, ended with SIGTERM when the benchmark is done.
class Server {
public:
    explicit Server(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// One blocking connection, retried until the server listens.
class Connection {
public:
    explicit Connection(uint16_t port) : fd_(connectLoopback(port)) {}
    ~Connection() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool open() const { return fd_ >= 0; }

    // Sends one line and returns the first line of the answer.
    std::string ask(const std::string& line) {
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size())) {
            return {};
        }
        std::string answer;
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                answer = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return answer;
            }
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return {};
            }
            buffer_.append(chunk, std::size_t(n));
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

void runPairs(benchmark::State& state, uint16_t port) {
    Connection connection(port);
    if (!connection.open()) {
        state.SkipWithError("the server does not answer");
        return;
    }
    const std::string frequencies[2] = {"27205000", "27210000"};
    // Settle: the first answer comes once the server runs its loop.
    connection.ask("f\n");
    int turn = 0;
    for (auto _ : state) {
        const std::string& hz = frequencies[turn];
        turn ^= 1;
        if (connection.ask("F " + hz + "\n") != "RPRT 0" || connection.ask("f\n") != hz) {
            state.SkipWithError("wrong answer");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RigctlPairs_zelvar(benchmark::State& state) {
    const uint16_t port = freePort();
    char config[] = "/tmp/bench-rigctl-XXXXXX";
    if (::mkdtemp(config) == nullptr) {
        state.SkipWithError("no settings folder");
        return;
    }
    ::setenv("XDG_CONFIG_HOME", config, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Server server({ZELVAR_PROGRAM, "--port=sim", "--rigctl-port=" + std::to_string(port)});
    if (!server.running()) {
        state.SkipWithError("zelvar did not start");
        return;
    }
    runPairs(state, port);
}

void BM_RigctlPairs_rigctld(benchmark::State& state) {
    const uint16_t port = freePort();
    Server server({HAMLIB_RIGCTLD, "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
    if (!server.running()) {
        state.SkipWithError("rigctld did not start");
        return;
    }
    runPairs(state, port);
}

} // namespace

BENCHMARK(BM_RigctlPairs_zelvar)->Name("BM_RigctlPairs/zelvar")->UseRealTime()->MinTime(3);
BENCHMARK(BM_RigctlPairs_rigctld)->Name("BM_RigctlPairs/rigctld")->UseRealTime()->MinTime(3);

BENCHMARK_MAIN();
