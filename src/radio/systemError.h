// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The system's words for an errno ("No such device"), for the messages of
// every floor that meets the system: the ports and the settings file.
QString systemError(int sysErrno);
