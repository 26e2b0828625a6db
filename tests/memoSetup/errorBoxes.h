#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers the program's error boxes while a test runs: each box that comes
// up is closed with OK and its text kept.
class ErrorBoxes {
public:
    ErrorBoxes() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts_ << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }

    const QStringList& texts() const { return texts_; }
    void clear() { texts_.clear(); }

private:
    QTimer timer_;
    QStringList texts_;
};
