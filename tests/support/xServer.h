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
    ~PrivateXServer() {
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
