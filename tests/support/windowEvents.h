// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>
#include <QWindow>

// A click that comes through the window, as the operator's does.
inline void clickInWindow(QWidget* target) {
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(window, target->rect().center()));
}

// A close asked for by the window manager (its close button, Alt+F4).
inline void closeFromWindowManager(QWidget& window) {
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(window.windowHandle(), &close);
}

// Shows a dialog and waits until it is the active window.
inline bool openDialog(QWidget& dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The help window, when the program has one open or hidden.
inline QTextBrowser* findHelpWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("helpWindow")) {
            return qobject_cast<QTextBrowser*>(window);
        }
    }
    return nullptr;
}
