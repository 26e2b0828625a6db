// SPDX-License-Identifier: GPL-3.0-or-later
// The module the program loads for the remote control: its entry point.
#include "remote/remoteServer.h"
#include "remote/rigctlServer.h"

namespace {

RemoteServer* newRigctlServer() {
    return new RigctlServer;
}

const RemoteModule rigctlModule{ZELVAR_VERSION, &newRigctlServer};

} // namespace

extern "C" Q_DECL_EXPORT const RemoteModule* ZELVAR_REMOTE_MODULE_ENTRY() {
    return &rigctlModule;
}
