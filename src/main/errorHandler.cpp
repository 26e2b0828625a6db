/*
 * Builds and shows the application-modal error box, taking the caption from the running program's
 * file name and adding a closing full stop when needed.
 */
#include "errorHandler.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle(const QString& programPath) {
    const QString base = QFileInfo(programPath).completeBaseName();
    if (base.isEmpty()) {
        return base;
    }
    return base.left(1) + base.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
    // For example, "Port busy" becomes "Port busy.", while a text ending in "." or ")" stays as it
    // is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical,
                    ApplicationTitle(QCoreApplication::applicationFilePath()),
                    ErrorBoxText(message), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
