// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/remoteServer.h"

#include <QString>
#include <memory>

// A new remote-control server from the module at moduleFile, which must be
// the one built with this program; nullptr, with why set (the cause and the
// cure), when it cannot be loaded or is another one. The module stays loaded
// for the rest of the run.
std::unique_ptr<RemoteServer> loadRigctlServer(const QString& moduleFile, QString* why);
