// SPDX-License-Identifier: GPL-3.0-or-later
// A problem found at start, in the window: once the window has drawn, a stop
// box captioned with the application's title, its text begun as a sentence
// and ended with a full stop, that holds nothing up.
#include "widgets/startProblemBox.h"
#include "widgets/errorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

class StartProblemBoxTest : public QObject {
    Q_OBJECT

private slots:
    void theProblemIsShownOnceTheWindowHasDrawn() {
        QWidget window;
        showStartProblem(window, QStringLiteral("the settings file /x cannot be read (it is a "
                                                "folder, not a file): ZELVAR runs on the "
                                                "defaults"));
        QVERIFY(window.findChild<QMessageBox*>() == nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox*>(QStringLiteral("startProblemBox"))) !=
                    nullptr);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), applicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box->text(), QStringLiteral("The settings file /x cannot be read (it is a "
                                             "folder, not a file): ZELVAR runs on the "
                                             "defaults."));
        QCOMPARE(box->windowModality(), Qt::NonModal);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(window.isEnabled());

        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(window.findChild<QMessageBox*>() == nullptr);
    }

    void noProblemShowsNoBox() {
        QWidget window;
        showStartProblem(window, QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(800); // past the latest the box would have come
        QVERIFY(window.findChild<QMessageBox*>() == nullptr);
    }
};

QTEST_MAIN(StartProblemBoxTest)
#include "startProblemBoxTest.moc"
