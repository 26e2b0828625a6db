// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its manual and its remote-control module.
#include "app/programFiles.h"
#include "widgets/helpViewer.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// Every anchor name in the page, as QTextBrowser took them from the HTML.
QStringList anchorNames(const QTextDocument& page) {
    QStringList names;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        names << block.charFormat().anchorNames();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            names << fragment.fragment().charFormat().anchorNames();
        }
    }
    return names;
}

} // namespace

class ProgramFilesTest : public QObject {
    Q_OBJECT

private slots:
    void thePlacesFollowWhereTheProgramRuns() {
        QCOMPARE(fixedHelpFile(QStringLiteral(ZELVAR_BUILD_DIR)),
                 QStringLiteral(ZELVAR_HELP_BUILT));
        QCOMPARE(fixedHelpFile(QStringLiteral("/usr/bin")), QStringLiteral(ZELVAR_HELP_INSTALLED));
        QVERIFY(QFile::exists(QStringLiteral(ZELVAR_HELP_BUILT)));
        QCOMPARE(fixedRigctlModule(QStringLiteral(ZELVAR_BUILD_DIR)),
                 QStringLiteral(ZELVAR_RIGCTL_BUILT));
        QCOMPARE(fixedRigctlModule(QStringLiteral("/usr/bin")),
                 QStringLiteral(ZELVAR_RIGCTL_INSTALLED));
        QVERIFY(QFile::exists(QStringLiteral(ZELVAR_RIGCTL_BUILT)));
    }

    // The page made from the manual's source is what HELP shows from the
    // build folder: it has the place HELP opens it at, the sections the
    // program's messages send the operator to, and none of what is only for
    // the manual page.
    void theBuiltManualOpensAtItsContents() {
        HelpViewer help(fixedHelpFile(QStringLiteral(ZELVAR_BUILD_DIR)));
        help.openContents();
        QTextBrowser* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("helpWindow")) {
                window = qobject_cast<QTextBrowser*>(widget);
            }
        }
        QVERIFY(window != nullptr);
        QCOMPARE(window->source().fragment(), QStringLiteral("contents"));
        QVERIFY2(anchorNames(*window->document()).contains(QStringLiteral("contents")),
                 "the page has no anchor \"contents\"");
        const QString text = window->toPlainText();
        for (const char* section :
             {"Push to talk", "Port access", "Remote control", "Settings file"}) {
            QVERIFY2(text.contains(QLatin1String(section)), section);
        }
        QVERIFY2(!text.contains(QLatin1String("Manual section")), "the manual page's header shows");
    }
};

QTEST_MAIN(ProgramFilesTest)
#include "programFilesTest.moc"
