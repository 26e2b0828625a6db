// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>

class RadioControl;

// The remote-control server as the program sees it. It lives in a module of
// its own (zelvar-rigctl.so), loaded only for a run with --rigctl-port: it
// alone needs Qt's network library, which with the eight libraries it brings
// took milliseconds of every start.
class RemoteServer {
public:
    virtual ~RemoteServer() = default;

    // Listens on 127.0.0.1 and ::1 at port (0: any free port, the same on
    // both). On failure says why and listens nowhere.
    virtual bool listen(uint16_t port, QString* why) = 0;
    // "127.0.0.1:4532 and [::1]:4532"
    virtual QString where() const = 0;
    // Commands wait until the radio is there; nullptr cuts off every client.
    virtual void setRadio(RadioControl* radio) = 0;
    // Where the text of an error a command raised goes.
    virtual void setErrorHandler(std::function<void(const QString&)> handler) = 0;
};

// What the module gives the program, from its one entry point: the version of
// the program it was built with, and a new server.
struct RemoteModule {
    const char* version;
    RemoteServer* (*newServer)();
};

#define ZELVAR_REMOTE_MODULE_ENTRY zelvarRemoteModule
using RemoteModuleEntry = const RemoteModule* (*)();
