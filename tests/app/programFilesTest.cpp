// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its manual and its remote-control module.
#include "app/programFiles.h"

#include <QFile>
#include <QTest>

class ProgramFilesTest : public QObject {
    Q_OBJECT

private slots:
    void thePlacesFollowWhereTheProgramRuns() {
        QCOMPARE(fixedHelpFile(QStringLiteral(ZELVAR_BUILD_DIR)),
                 QStringLiteral(ZELVAR_HELP_SOURCE));
        QCOMPARE(fixedHelpFile(QStringLiteral("/usr/bin")), QStringLiteral(ZELVAR_HELP_INSTALLED));
        QVERIFY(QFile::exists(QStringLiteral(ZELVAR_HELP_SOURCE)));
        QCOMPARE(fixedRigctlModule(QStringLiteral(ZELVAR_BUILD_DIR)),
                 QStringLiteral(ZELVAR_RIGCTL_BUILT));
        QCOMPARE(fixedRigctlModule(QStringLiteral("/usr/bin")),
                 QStringLiteral(ZELVAR_RIGCTL_INSTALLED));
        QVERIFY(QFile::exists(QStringLiteral(ZELVAR_RIGCTL_BUILT)));
    }
};

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "programFilesTest.moc"
