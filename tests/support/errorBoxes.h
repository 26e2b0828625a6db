// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the program's error boxes while a test runs: each box that comes
// up is kept as it was shown and closed with OK, at once or after it has
// been up for a while.
class ErrorBoxes {
public:
    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool applicationModal = false;
    };

    explicit ErrorBoxes(int keepUpMs = 0) : keepUpMs_(keepUpMs) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }

    const QList<Box>& boxes() const { return boxes_; }
    QStringList texts() const {
        QStringList list;
        for (const Box& box : boxes_) {
            list << box.text;
        }
        return list;
    }
    void clear() { boxes_.clear(); }

private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == answering_) {
            return;
        }
        answering_ = box;
        boxes_.append({box->windowTitle(), box->text(), box->icon(),
                       box->windowModality() == Qt::ApplicationModal});
        QTimer::singleShot(keepUpMs_, box, [box] { box->done(QMessageBox::Ok); });
    }

    int keepUpMs_;
    QTimer timer_;
    QPointer<QMessageBox> answering_;
    QList<Box> boxes_;
};
