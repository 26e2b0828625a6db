// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/focusShown.h"

#include <QApplication>
#include <QWidget>

// The styles draw the focus while the window says the keyboard moved it;
// Qt says so after Tab only, and each other move of the focus takes it back.
void showKeyboardFocusAlways(QWidget& window) {
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&window](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == &window &&
            !window.testAttribute(Qt::WA_KeyboardFocusChange)) {
            window.setAttribute(Qt::WA_KeyboardFocusChange);
            now->update();
        }
    });
}
