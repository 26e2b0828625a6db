// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

void keepFromLaunchingSessionBus() {
    if (!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        return;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat userBus {};
    if (!runtime.isEmpty() &&
        ::stat((runtime + QByteArrayLiteral("/bus")).constData(), &userBus) == 0 &&
        S_ISSOCK(userBus.st_mode)) {
        return;
    }
    // An address of no transport: the connection fails at once, launching
    // nothing and saying nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("disabled:"));
}
