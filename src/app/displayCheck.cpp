// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/displayCheck.h"

#include <QFileInfo>
#include <QStringList>

#include <xcb/xcb.h>

namespace {

bool waylandThere(const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) {
        return true;
    }
    // Without the variable, Wayland clients try the compositor's usual socket.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

bool xServerAnswers(const QString& display) {
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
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

bool desktopDisplayThere(const QProcessEnvironment& environment) {
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    QStringList platforms;
    for (const QString& entry : environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        platforms << entry.section(QLatin1Char(':'), 0, 0).trimmed();
    }
    if (platforms.isEmpty()) {
        platforms << QStringLiteral("wayland") << QStringLiteral("xcb");
    }
    for (const QString& platform : platforms) {
        if (platform == QLatin1String("xcb")) {
            return !display.isEmpty() && xServerAnswers(display);
        }
        if (platform.startsWith(QLatin1String("wayland")) && waylandThere(environment)) {
            return true;
        }
        if (!platform.startsWith(QLatin1String("wayland"))) {
            return false; // offscreen, vnc, eglfs ...: no desktop
        }
    }
    return false;
}
