// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/errorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

QString applicationTitle(const QString& programPath) {
    QString base = QFileInfo(programPath).completeBaseName();
    if (base.isEmpty()) {
        return base;
    }
    return base.left(1) + base.mid(1).toLower();
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical,
                    applicationTitle(QCoreApplication::applicationFilePath()),
                    errorBoxText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
