// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// A port (or its trace file) that cannot be opened or claimed: the text says
// why and what to do. The program stops with status 2 before any window.
class PortOpenError : public std::runtime_error {
public:
    explicit PortOpenError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The words every port's messages share, so that they read alike.

// Where the manual page tells how to reach every kind of port: "See PORT
// ACCESS in man zelvar."
QString portAccessHint();
// "--port=sim drives the simulated radio", for a message that leaves the
// operator without a radio.
QString simulatedRadioHint();
// The cure for a device file that lets its group in: "add your user to it
// (sudo usermod -aG GROUP $USER), then log out and in again (...)".
QString joinGroupHint(const QString& group);
// Said after "permission denied" to a program running as root, whom file
// modes never stop (" Even root is refused here: ..."); empty for anyone else.
QString refusedEvenToRoot();
// The system's words for an errno: "No such device".
QString systemError(int sysErrno);
// "a", "a and b", "a, b and c" (or "a, b or c" with last " or "): a list in
// a message.
QString listed(const QStringList& items, const QString& last = QStringLiteral(" and "));
