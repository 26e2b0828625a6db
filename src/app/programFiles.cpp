// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/programFiles.h"

#include <QFileInfo>

namespace {

bool runsFromBuildFolder(const QString& programDir) {
    const QString buildDir = QStringLiteral(ZELVAR_BUILD_DIR);
    return QFileInfo(programDir).canonicalFilePath() == QFileInfo(buildDir).canonicalFilePath();
}

} // namespace

QString fixedHelpFile(const QString& programDir) {
    return runsFromBuildFolder(programDir) ? QStringLiteral(ZELVAR_HELP_BUILT)
                                           : QStringLiteral(ZELVAR_HELP_INSTALLED);
}

QString fixedRigctlModule(const QString& programDir) {
    return runsFromBuildFolder(programDir) ? QStringLiteral(ZELVAR_RIGCTL_BUILT)
                                           : QStringLiteral(ZELVAR_RIGCTL_INSTALLED);
}
