// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startFailure.h"

#include "app/displayCheck.h"
#include "widgets/errorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <memory>

void showStartFailure(int& argc, char** argv, const QString& reason) {
    if (!desktopDisplayThere(QProcessEnvironment::systemEnvironment())) {
        return;
    }
    std::unique_ptr<QApplication> application;
    if (qApp == nullptr) {
        application = std::make_unique<QApplication>(argc, argv);
    }
    QMessageBox box(QMessageBox::Critical,
                    applicationTitle(QCoreApplication::applicationFilePath()), errorBoxText(reason),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startFailureBox"));
    box.exec();
}
