// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

// The data-register bytes of a text trace (--trace=FILE), in order.
inline std::vector<uint8_t> traceWrites(const QString& path) {
    std::vector<uint8_t> writes;
    QFile trace(path);
    if (!trace.open(QIODevice::ReadOnly)) {
        return writes;
    }
    for (const QByteArray& line : trace.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[1] == "W") {
            writes.push_back(static_cast<uint8_t>(fields[2].toUInt(nullptr, 16)));
        }
    }
    return writes;
}
