// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/helpFile.h"

#include <QFileInfo>

QString fixedHelpFile(const QString& programDir) {
    const QString buildDir = QStringLiteral(ZELVAR_BUILD_DIR);
    if (QFileInfo(programDir).canonicalFilePath() == QFileInfo(buildDir).canonicalFilePath()) {
        return QStringLiteral(ZELVAR_HELP_SOURCE);
    }
    return QStringLiteral(ZELVAR_HELP_INSTALLED);
}
