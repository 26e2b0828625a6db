// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its manual.
#include "app/helpFile.h"

#include <QFile>
#include <QTest>

class HelpFileTest : public QObject {
    Q_OBJECT

private slots:
    void theManualsPlaceFollowsWhereTheProgramRuns() {
        QCOMPARE(fixedHelpFile(QStringLiteral(ZELVAR_BUILD_DIR)),
                 QStringLiteral(ZELVAR_HELP_SOURCE));
        QCOMPARE(fixedHelpFile(QStringLiteral("/usr/bin")), QStringLiteral(ZELVAR_HELP_INSTALLED));
        QVERIFY(QFile::exists(QStringLiteral(ZELVAR_HELP_SOURCE)));
    }
};

QTEST_GUILESS_MAIN(HelpFileTest)
#include "helpFileTest.moc"
