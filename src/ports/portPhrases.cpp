// SPDX-License-Identifier: GPL-3.0-or-later
#include "ports/portPhrases.h"

#include <unistd.h>

QString portAccessHint() {
    return QStringLiteral("See PORT ACCESS in man zelvar.");
}

QString simulatedRadioHint() {
    return QStringLiteral("--port=sim drives the simulated radio");
}

QString joinGroupHint(const QString& group) {
    return QStringLiteral("add your user to it (sudo usermod -aG %1 $USER), then log out and in "
                          "again (id -nG lists %1 once it has taken effect)")
        .arg(group);
}

QString refusedEvenToRoot() {
    if (::geteuid() != 0) {
        return {};
    }
    return QStringLiteral(" Even root is refused here: a security policy (AppArmor, SELinux, a "
                          "container's device rules) keeps the device closed.");
}

QString listed(const QStringList& items, const QString& last) {
    if (items.size() < 2) {
        return items.join(QString());
    }
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + last + items.last();
}

QString hexBase(unsigned long base) {
    return QStringLiteral("0x%1").arg(base, 3, 16, QLatin1Char('0'));
}
