// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/systemError.h"

#include <cstring>

QString systemError(int sysErrno) {
    return QString::fromLocal8Bit(std::strerror(sysErrno));
}
