// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/announcer.h"

#include <QStringList>
#include <algorithm>

Announcement::Announcement(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("announcement"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

Announcer::Announcer(QWidget& window) : QObject(&window), window_(window) {
    for (Announcement*& notification : notifications_) {
        notification = new Announcement(&window_);
    }
    // Zero time: once the handler that made the changes has returned.
    endOfHandler_.setSingleShot(true);
    endOfHandler_.setInterval(0);
    connect(&endOfHandler_, &QTimer::timeout, this, [this] { sayChanges(); });
}

void Announcer::announce(QWidget* control, const QString& text) {
    const auto same =
        std::find_if(changes_.begin(), changes_.end(),
                     [control](const Change& change) { return change.control == control; });
    if (same != changes_.end()) {
        same->text = text;
    } else {
        changes_.push_back({control, text});
    }
    endOfHandler_.start();
}

void Announcer::sayChanges() {
    QStringList news;
    for (const Change& change : changes_) {
        if (change.control != nullptr && !change.control->hasFocus()) {
            news << change.text;
        }
    }
    changes_.clear();
    if (news.isEmpty() || !window_.isVisible()) {
        return;
    }
    Announcement* notification = notifications_[nextNotification_];
    nextNotification_ = (nextNotification_ + 1) % notifications_.size();
    notification->setAccessibleName(news.join(QStringLiteral(". ")));
    // Appearing is what is spoken; it need not stay.
    notification->show();
    notification->hide();
}
