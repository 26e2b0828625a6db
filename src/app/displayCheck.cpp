// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/displayCheck.h"

#include <QFileInfo>
#include <QStringList>

namespace {

bool waylandThere(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) {
        return true;
    }
    // Without the variable, Wayland clients try the compositor's usual socket.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

} // namespace

QString missingDisplayReason(const QProcessEnvironment& environment) {
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = waylandThere(environment);
    const QString platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    QStringList tried;
    for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (platform == QLatin1String("xcb")) {
            if (x11) {
                return {};
            }
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (wayland) {
                return {};
            }
        } else if (!platform.isEmpty()) {
            return {}; // offscreen, vnc, eglfs ...: no display wanted
        }
        tried << platform;
    }
    if (tried.isEmpty() && (x11 || wayland)) {
        return {};
    }
    const QString chosen =
        tried.isEmpty() ? QString() : QStringLiteral(" (QT_QPA_PLATFORM=%1)").arg(platforms);
    return QStringLiteral("no display to open the window on: DISPLAY and WAYLAND_DISPLAY are not "
                          "set%1. Start it in a desktop session (or over ssh -X); --line-test "
                          "needs no display, and QT_QPA_PLATFORM=offscreen runs it with no "
                          "window to see")
        .arg(chosen);
}
