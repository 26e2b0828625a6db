// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/testbedRun.h"

#include <csignal>
#include <glib-unix.h>
#include <glib.h>
#include <sys/wait.h>

namespace {

struct ChildRun {
    GMainLoop* loop = nullptr;
    GPid pid = 0;
    int waitStatus = 0;
    bool timedOut = false;
};

extern "C" void onChildExit(GPid pid, gint waitStatus, gpointer data) {
    auto* run = static_cast<ChildRun*>(data);
    run->waitStatus = waitStatus;
    g_spawn_close_pid(pid);
    g_main_loop_quit(run->loop);
}

extern "C" gboolean onTimeLimit(gpointer data) {
    auto* run = static_cast<ChildRun*>(data);
    run->timedOut = true;
    ::kill(run->pid, SIGKILL);
    return G_SOURCE_REMOVE;
}

struct Forward {
    ChildRun* run;
    int signal;
};

extern "C" gboolean onSignal(gpointer data) {
    auto* forward = static_cast<Forward*>(data);
    ::kill(forward->run->pid, forward->signal);
    return G_SOURCE_CONTINUE;
}

} // namespace

TestbedOutcome runInTestbed(const TestbedCommand& command) {
    // LD_PRELOAD: what was there, then ours, then umockdev.
    std::string preload;
    if (const gchar* inherited = g_getenv("LD_PRELOAD"); inherited != nullptr && *inherited) {
        preload = std::string(inherited) + ":";
    }
    for (const std::string& library : command.preloads) {
        preload += library + ":";
    }
    preload += "libumockdev-preload.so.0";
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, "LD_PRELOAD", preload.c_str(), TRUE);
    environment = g_environ_setenv(environment, "UMOCKDEV_DIR", command.root.c_str(), TRUE);
    // An AddressSanitizer build wants its runtime first of all libraries.
    std::string asan = g_getenv("ASAN_OPTIONS") != nullptr ? g_getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "verify_asan_link_order=0";
    environment = g_environ_setenv(environment, "ASAN_OPTIONS", asan.c_str(), TRUE);
    for (const auto& [name, value] : command.environment) {
        environment = g_environ_setenv(environment, name.c_str(), value.c_str(), TRUE);
    }
    std::vector<gchar*> argv;
    for (const std::string& word : command.command) {
        argv.push_back(const_cast<gchar*>(word.c_str()));
    }
    argv.push_back(nullptr);

    ChildRun run;
    GError* error = nullptr;
    const bool started =
        !command.command.empty() &&
        g_spawn_async(nullptr, argv.data(), environment,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                               G_SPAWN_CHILD_INHERITS_STDIN),
                      nullptr, nullptr, &run.pid, &error);
    g_strfreev(environment);
    if (!started) {
        TestbedOutcome outcome{testbedHostError, "cannot run the command"};
        if (error != nullptr) {
            outcome.ending = "cannot run " + command.command.front() + ": " + error->message;
            g_error_free(error);
        }
        return outcome;
    }
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_child_watch_add(run.pid, onChildExit, &run);
    guint limit = 0;
    if (command.timeLimitSeconds > 0) {
        limit =
            g_timeout_add_seconds(static_cast<guint>(command.timeLimitSeconds), onTimeLimit, &run);
    }
    std::vector<Forward> forwards = {{&run, SIGTERM}, {&run, SIGINT}, {&run, SIGHUP}};
    std::vector<guint> sources;
    sources.reserve(forwards.size());
    for (Forward& forward : forwards) {
        sources.push_back(g_unix_signal_add(forward.signal, onSignal, &forward));
    }
    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    for (const guint source : sources) {
        g_source_remove(source);
    }
    if (limit != 0 && !run.timedOut) {
        g_source_remove(limit);
    }

    if (run.timedOut) {
        return {testbedTimedOut, "timeout"};
    }
    if (WIFEXITED(run.waitStatus)) {
        const int code = WEXITSTATUS(run.waitStatus);
        return {code, "exit " + std::to_string(code)};
    }
    const int signal = WTERMSIG(run.waitStatus);
    return {128 + signal, "signal " + std::to_string(signal)};
}
