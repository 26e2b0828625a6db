// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/xServer.h"

#include <QApplication>
#include <QString>
#include <QTest>

// main() for a test whose windows take real X events: the private X server
// is up before the application connects to it. The test class is built with
// the server's display, ":N", or empty when no server could be started.
template <typename Test> int execOnPrivateXServer(int argc, char** argv) {
    PrivateXServer server;
    if (!server.display().isEmpty()) {
        qputenv("DISPLAY", server.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication application(argc, argv);
    Test test(server.display());
    return QTest::qExec(&test, argc, argv);
}
