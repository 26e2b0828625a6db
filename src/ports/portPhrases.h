// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The words every port's messages share, so that they read alike (the
// system's words for an errno are radio/systemError.h's).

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
// "a", "a and b", "a, b and c" (or "a, b or c" with last " or "): a list in
// a message.
QString listed(const QStringList& items, const QString& last = QStringLiteral(" and "));
// A port's base address as the kernel and libieee1284 write it: "0x378".
QString hexBase(unsigned long base);
