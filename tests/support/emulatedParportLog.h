// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The emulated parallel port's log (see emulatedParport.h) as a test reads it.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <vector>

struct EmulatedParportLog {
    // The log as it stands now.
    explicit EmulatedParportLog(const QString& path) {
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

    // The data bytes the port took, in order.
    std::vector<uint8_t> writes() const { return bytes(QStringLiteral("PPWDATA 0x(..) = 0$")); }
    // The status bytes it answered, in order.
    std::vector<uint8_t> reads() const { return bytes(QStringLiteral("PPRSTATUS = 0 0x(..)$")); }

    // The client that asked for the port alone (PPEXCL); 0 when none did.
    int exclusiveClient() const {
        static const QRegularExpression excl(QStringLiteral("^#(\\d+) PPEXCL = 0$"));
        for (const QString& event : events) {
            const QRegularExpressionMatch match = excl.match(event);
            if (match.hasMatch()) {
                return match.captured(1).toInt();
            }
        }
        return 0;
    }

    // One client's events, without "#N ": "open /dev/parport0", "PPCLAIM = 0" ...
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

    // How many events contain text.
    qsizetype count(const QString& text) const {
        qsizetype n = 0;
        for (const QString& event : events) {
            n += event.contains(text) ? 1 : 0;
        }
        return n;
    }

private:
    std::vector<uint8_t> bytes(const QString& pattern) const {
        const QRegularExpression expression(pattern);
        std::vector<uint8_t> found;
        for (const QString& event : events) {
            const QRegularExpressionMatch match = expression.match(event);
            if (match.hasMatch() && !event.contains(QStringLiteral("(injected)"))) {
                found.push_back(static_cast<uint8_t>(match.captured(1).toUInt(nullptr, 16)));
            }
        }
        return found;
    }
};
