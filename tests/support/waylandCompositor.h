// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A private Wayland compositor (weston's headless back end) for a test that
// runs the real program as a Wayland client (Qt's wayland platform plugin,
// Debian's qt6-wayland). It stays up while the object lives.
class PrivateWaylandCompositor {
public:
    PrivateWaylandCompositor() {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty() || !runtime_.isValid()) {
            return;
        }
        QFile::setPermissions(runtime_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        compositor_.setProcessEnvironment(environment);
        compositor_.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                   QStringLiteral("--socket=") + socketName,
                                   QStringLiteral("--idle-time=0")});
        if (!compositor_.waitForStarted(20000)) {
            return;
        }
        const QString socket = QDir(runtime_.path()).filePath(socketName);
        if (QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000)) {
            running_ = true;
        }
    }
    ~PrivateWaylandCompositor() { stop(); }
    PrivateWaylandCompositor(const PrivateWaylandCompositor&) = delete;
    PrivateWaylandCompositor& operator=(const PrivateWaylandCompositor&) = delete;

    // False when weston is not installed or would not start.
    bool running() const { return running_; }
    // What a client needs: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    QString runtimeDir() const { return runtime_.path(); }
    static constexpr const char* socketName = "wayland-zelvar-test";

    // Takes the compositor down, as a crash or the end of a session would.
    void stop() {
        if (compositor_.state() != QProcess::NotRunning) {
            compositor_.terminate();
            compositor_.waitForFinished(10000);
        }
    }

private:
    QTemporaryDir runtime_;
    QProcess compositor_;
    bool running_ = false;
};
