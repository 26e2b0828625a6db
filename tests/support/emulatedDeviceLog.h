// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The log of an emulated device's host (emulatedParport, emulatedFtdi ...)
// as a test reads it: one numbered event a line.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <vector>

struct EmulatedDeviceLog {
    // The log as it stands now.
    explicit EmulatedDeviceLog(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const qsizetype space = line.indexOf(' ');
                if (space > 0) {
                    events << QString::fromUtf8(line.mid(space + 1));
                }
            }
        }
    }

    // Every event without its sequence number: "#2 PPWDATA 0x01 = 0".
    QStringList events;

    // One client's events, without "#N ".
    QStringList clientEvents(int client) const {
        const QString prefix = QStringLiteral("#%1 ").arg(client);
        QStringList mine;
        for (const QString& event : events) {
            if (event.startsWith(prefix)) {
                mine << event.mid(prefix.size());
            }
        }
        return mine;
    }

    // The first client with an event that matches pattern; 0 when none has.
    int firstClientWith(const QString& pattern) const {
        const QRegularExpression expression(QStringLiteral("^#(\\d+) ") + pattern);
        for (const QString& event : events) {
            const QRegularExpressionMatch match = expression.match(event);
            if (match.hasMatch()) {
                return match.captured(1).toInt();
            }
        }
        return 0;
    }

    // How many events contain text.
    qsizetype count(const QString& text) const {
        qsizetype n = 0;
        for (const QString& event : events) {
            n += event.contains(text) ? 1 : 0;
        }
        return n;
    }

protected:
    // The bytes pattern's first group gives (hex bytes with blanks between),
    // event by event; injected failures carried none.
    std::vector<uint8_t> bytes(const QString& pattern) const {
        const QRegularExpression expression(pattern);
        std::vector<uint8_t> found;
        for (const QString& event : events) {
            const QRegularExpressionMatch match = expression.match(event);
            if (match.hasMatch() && !event.contains(QStringLiteral("(injected)"))) {
                for (const QString& byte : match.captured(1).split(QLatin1Char(' '))) {
                    found.push_back(static_cast<uint8_t>(byte.toUInt(nullptr, 16)));
                }
            }
        }
        return found;
    }
};
