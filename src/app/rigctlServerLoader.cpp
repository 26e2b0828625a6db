// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/rigctlServerLoader.h"

#include <QFile>
#include <cstring>
#include <dlfcn.h>

namespace {

const QString cure = QStringLiteral("install zelvar again (its package, or cmake --install)");

} // namespace

std::unique_ptr<RemoteServer> loadRigctlServer(const QString& moduleFile, QString* why) {
    // Never closed: the server's code must stay for as long as it runs.
    void* module = ::dlopen(QFile::encodeName(moduleFile).constData(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        *why = QStringLiteral("the remote control cannot be loaded: %1; %2")
                   .arg(QString::fromLocal8Bit(::dlerror()), cure);
        return nullptr;
    }
    const auto entry = reinterpret_cast<RemoteModuleEntry>(
        ::dlsym(module, QT_STRINGIFY(ZELVAR_REMOTE_MODULE_ENTRY)));
    const RemoteModule* remote = entry != nullptr ? entry() : nullptr;
    if (remote == nullptr) {
        *why = QStringLiteral("%1 is not zelvar's remote control; %2").arg(moduleFile, cure);
        return nullptr;
    }
    if (std::strcmp(remote->version, ZELVAR_VERSION) != 0) {
        *why = QStringLiteral("%1 is the remote control of zelvar %2, this is zelvar %3; %4")
                   .arg(moduleFile, QString::fromUtf8(remote->version),
                        QStringLiteral(ZELVAR_VERSION), cure);
        return nullptr;
    }
    return std::unique_ptr<RemoteServer>(remote->newServer());
}
