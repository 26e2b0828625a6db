// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program against other Qt Widgets programs, all started on the X
// server named by DISPLAY (scripts/bench.sh starts a private Xvfb):
//   start-up, against a comparable window (the same kinds of controls and
//     fonts, text drawn: comparableWindow.cpp) and a plain one (a bold
//     Tahoma label, a slider and a push button: plainWindow.cpp): from the
//     spawn until the program first draws into a mapped top-level window
//     (the X DAMAGE extension reports it), one start per repetition; run
//     with --benchmark_enable_random_interleaving=true, so that the three
//     programs' starts take turns and a slow spell of the machine falls on
//     all, and compare the medians;
//   resident memory once idle, two seconds after the window appeared, against
//     a minimal program showing one empty window (minimalWindow.cpp), and the
//     comparable window's for comparison;
//   the CPU the program uses while idle (ZELVAR_IDLE_SECONDS, 60 by default).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    const char* path;
    std::vector<std::string> arguments;
};

const Program zelvar{ZELVAR_PROGRAM, {"--port=sim"}};
const Program comparable{COMPARABLE_PROGRAM, {}};
const Program plain{PLAIN_PROGRAM, {}};
const Program minimal{MINIMAL_PROGRAM, {}};

// One run of a program on the X server, ended with SIGTERM when it goes.
class Run {
public:
    explicit Run(const Program& program) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            return;
        }
        const Window root = DefaultRootWindow(display_);
        int damageError = 0;
        if (XDamageQueryExtension(display_, &damageEvent_, &damageError) == 0) {
            return;
        }
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows that went again
        XSelectInput(display_, root, SubstructureNotifyMask);
        XSync(display_, True);

        std::vector<char*> argv{const_cast<char*>(program.path)};
        for (const std::string& argument : program.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const Clock::time_point start = Clock::now();
        if (posix_spawn(&pid_, program.path, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ != 0 && waitForFirstFrame(root)) {
            startup_ = Clock::now() - start;
        }
    }
    ~Run() {
        if (pid_ != 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool shown() const { return startup_.has_value(); }
    double startupSeconds() const { return std::chrono::duration<double>(*startup_).count(); }
    pid_t pid() const { return pid_; }

private:
    // Every top-level window is watched for drawing from its creation on;
    // the first drawing into one that is mapped is the first frame.
    bool waitForFirstFrame(Window root) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        std::set<Window> mapped;
        while (Clock::now() < deadline) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                    XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
                } else if (event.type == MapNotify && event.xmap.event == root) {
                    mapped.insert(event.xmap.window);
                } else if (event.type == damageEvent_ + XDamageNotify) {
                    const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
                    if (mapped.contains(damage->drawable)) {
                        return true;
                    }
                    XDamageSubtract(display_, damage->damage, None, None);
                }
            }
            XFlush(display_);
            poll(&connection, 1, 100);
        }
        return false;
    }

    Display* display_ = nullptr;
    int damageEvent_ = 0;
    pid_t pid_ = 0;
    std::optional<Clock::duration> startup_;
};

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// User and system time so far, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stol(field);
        } else if (i == 15) {
            stime = std::stol(field);
        }
    }
    return utime + stime;
}

void BM_StartupToFirstFrame(benchmark::State& state, const Program& program) {
    for (auto _ : state) {
        Run run(program);
        if (!run.shown()) {
            state.SkipWithError("no window appeared");
            break;
        }
        state.SetIterationTime(run.startupSeconds());
    }
}
constexpr int startupRepetitions = 30;
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, zelvar, zelvar)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(startupRepetitions)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, comparable, comparable)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(startupRepetitions)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, plain, plain)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(startupRepetitions)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

void BM_IdleResidentMemory(benchmark::State& state, const Program& program) {
    for (auto _ : state) {
        Run run(program);
        if (!run.shown()) {
            state.SkipWithError("no window appeared");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        state.counters["rss_kB"] = static_cast<double>(residentKb(run.pid()));
        state.SetIterationTime(1);
    }
}
BENCHMARK_CAPTURE(BM_IdleResidentMemory, zelvar, zelvar)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleResidentMemory, minimal, minimal)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_IdleResidentMemory, comparable, comparable)->UseManualTime()->Iterations(1);

void BM_IdleCpu(benchmark::State& state, const Program& program) {
    const char* setting = std::getenv("ZELVAR_IDLE_SECONDS");
    const int seconds = setting != nullptr ? std::atoi(setting) : 60;
    for (auto _ : state) {
        Run run(program);
        if (!run.shown()) {
            state.SkipWithError("no window appeared");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const long before = cpuTicks(run.pid());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const long used = cpuTicks(run.pid()) - before;
        state.counters["cpu_percent"] =
            100.0 * static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(BM_IdleCpu, zelvar, zelvar)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
