// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/startProblemBox.h"

#include "widgets/errorBox.h"
#include "widgets/firstFrame.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

void showStartProblem(QWidget& window, const QString& problem) {
    if (problem.isEmpty()) {
        return;
    }
    // Said on standard error in a sentence's middle; a box starts one.
    const QString text = problem.left(1).toUpper() + problem.mid(1);
    // The wait for the frame goes with the window, and this with it.
    QWidget* owner = &window;
    afterFirstFrame(window, [owner, text] {
        auto* box = new QMessageBox(QMessageBox::Critical,
                                    applicationTitle(QCoreApplication::applicationFilePath()),
                                    errorBoxText(text), QMessageBox::Ok, owner);
        box->setObjectName(QStringLiteral("startProblemBox"));
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
}
