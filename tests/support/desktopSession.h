// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/xServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

#include "support/xInput.h" // after the Qt headers: include this one after them too

// A desktop as an operator has one, on a private X server: the openbox
// window manager, a session bus and, when asked, the accessibility bus a
// screen reader listens on. Everything it starts ends with it.
class DesktopSession {
public:
    enum class Accessibility { Off, On };

    explicit DesktopSession(Accessibility accessibility = Accessibility::Off)
        : accessibility_(accessibility) {}
    ~DesktopSession() {
        for (QProcess* process : {&accessibilityBus_, &bus_, &windowManager_}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
        }
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // What is missing for the session (for QSKIP), or empty once it runs.
    QString start() {
        if (server_.display().isEmpty()) {
            return QStringLiteral("needs Xvfb (Debian: xvfb)");
        }
        for (const char* tool : {"openbox", "dbus-daemon"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                return QStringLiteral("needs openbox and dbus-daemon (Debian: openbox, dbus)");
            }
        }
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DISPLAY"), server_.display());
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        environment_.insert(QStringLiteral("HOME"), home_.path());
        environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath("config"));
        environment_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment_.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));

        bus_.setProcessEnvironment(environment_);
        endsWithTheTest(bus_);
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        if (!bus_.waitForStarted() || !waitForLine(bus_)) {
            return QStringLiteral("the session bus did not start");
        }
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                            QString::fromLatin1(bus_.readLine().trimmed()));

        windowManager_.setProcessEnvironment(environment_);
        endsWithTheTest(windowManager_);
        windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        windowManager_.start(QStringLiteral("openbox"), {});
        if (!windowManager_.waitForStarted()) {
            return QStringLiteral("openbox did not start");
        }

        if (accessibility_ == Accessibility::On) {
            const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
            if (!QFile::exists(launcher)) {
                return QStringLiteral("needs the accessibility bus (Debian: at-spi2-core)");
            }
            accessibilityBus_.setProcessEnvironment(environment_);
            endsWithTheTest(accessibilityBus_);
            accessibilityBus_.start(launcher, {QStringLiteral("--launch-immediately")});
            if (!accessibilityBus_.waitForStarted()) {
                return QStringLiteral("the accessibility bus did not start");
            }
        }
        XInput input(server_.display());
        for (int tries = 0; tries < 200 && !input.windowManagerRunning(); ++tries) {
            QTest::qWait(100);
        }
        return input.windowManagerRunning() ? QString()
                                            : QStringLiteral("openbox did not take the screen");
    }

    // A process of the session's that ends when the test does, even when
    // the test is killed (a timeout) and cannot stop it.
    static void endsWithTheTest(QProcess& process) {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }

    const QString& display() const { return server_.display(); }
    // For the programs of the session: its display, its buses, a home of its own.
    const QProcessEnvironment& environment() const { return environment_; }
    QString home() const { return home_.path(); }

    // Says on the session bus that a screen reader is on, as a desktop does
    // when the operator turns one on; Qt programs started from then on
    // answer it.
    bool setScreenReaderEnabled() {
        QProcess send;
        send.setProcessEnvironment(environment_);
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                    QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                    QStringLiteral("string:org.a11y.Status"),
                    QStringLiteral("string:ScreenReaderEnabled"),
                    QStringLiteral("variant:boolean:true")});
        return send.waitForFinished(20000) && send.exitCode() == 0;
    }

    // The whole screen as a PNG in the build's screenshots folder, for a
    // person to look at; false when ImageMagick's import is not there.
    bool screenshot(const QString& name) const {
        const QString folder = QStringLiteral(ZELVAR_SCREENSHOTS);
        QDir().mkpath(folder);
        QProcess import;
        import.setProcessEnvironment(environment_);
        import.start(QStringLiteral("import"),
                     {QStringLiteral("-window"), QStringLiteral("root"),
                      QDir(folder).filePath(name + QStringLiteral(".png"))});
        return import.waitForFinished(30000) && import.exitCode() == 0;
    }

private:
    static bool waitForLine(QProcess& process) {
        for (int waited = 0; waited < 100 && !process.canReadLine(); ++waited) {
            process.waitForReadyRead(100);
        }
        return process.canReadLine();
    }

    Accessibility accessibility_;
    PrivateXServer server_;
    QTemporaryDir home_;
    QProcessEnvironment environment_;
    QProcess bus_;
    QProcess windowManager_;
    QProcess accessibilityBus_;
};
