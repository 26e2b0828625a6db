// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// A private X server (Xvfb) for a test that drives real windows with real
// X events. It stays up while the object lives.
class PrivateXServer {
public:
    PrivateXServer() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            return;
        }
        // -noreset: the server stays up between the runs, when no client is left.
        server_.start(xvfb, {QStringLiteral("-noreset"), QStringLiteral("-displayfd"),
                             QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        if (!server_.waitForStarted(20000)) {
            return;
        }
        for (int waited = 0; waited < 200 && !server_.canReadLine(); ++waited) {
            server_.waitForReadyRead(100);
        }
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) {
            display_ = QLatin1Char(':') + QString::fromLatin1(number);
        }
    }
    ~PrivateXServer() { stop(); }

    // Takes the server down, as a crash or the end of a session would.
    void stop() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(10000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N", or empty when no server could be started (Xvfb not installed).
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// A window manager (openbox) on a private X server, as a desktop has one: it
// frames the windows and gives the keyboard focus to the one mapped last and
// to the one clicked. It stays up while the object lives.
class PrivateWindowManager {
public:
    explicit PrivateWindowManager(const QString& display) {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || display.isEmpty()) {
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        manager_.setProcessEnvironment(environment);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager_.start(openbox, {QStringLiteral("--sm-disable")});
        running_ = manager_.waitForStarted(20000);
        QTest::qWait(1000); // it takes the root window over
    }
    ~PrivateWindowManager() {
        if (manager_.state() != QProcess::NotRunning) {
            manager_.terminate();
            manager_.waitForFinished(10000);
        }
    }
    PrivateWindowManager(const PrivateWindowManager&) = delete;
    PrivateWindowManager& operator=(const PrivateWindowManager&) = delete;

    // False when openbox is not installed or would not start.
    bool running() const { return running_ && manager_.state() == QProcess::Running; }

private:
    QProcess manager_;
    bool running_ = false;
};
