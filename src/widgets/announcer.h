// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

// A notification a screen reader speaks when it appears: a widget that
// draws nothing and is shown for a moment with the news as its name.
class Announcement : public QWidget {
    Q_OBJECT
public:
    explicit Announcement(QWidget* window);
};

// Makes the changes a window shows spoken by a screen reader, whatever has
// the keyboard focus.
//
// A screen reader speaks the focused control's own changes and ignores every
// other control's; over AT-SPI it also cannot hear a changed name, since Qt
// 6.4 sends the object where the new name belongs. What Orca does speak
// wherever the focus is, is a notification that appears. So each change is
// handed to the announcer with the control it belongs to; what one event
// handler changed is said at its end, as one notification, in the order the
// changes came:
// - a control changed twice says only its last text;
// - a control that has the keyboard focus says its change itself (a
//   slider its value), so nothing more is said for it;
// - nothing is said while the window is not shown.
// The caller hands over changes only: the announcer repeats what it is given.
// Each notification is a different object from the last few, so that a
// screen reader reading them late still reads each one's own text.
class Announcer : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget& window);

    void announce(QWidget* control, const QString& text);

private:
    struct Change {
        QPointer<QWidget> control;
        QString text;
    };

    void sayChanges();

    QWidget& window_;
    std::vector<Change> changes_;
    QTimer endOfHandler_;
    std::array<Announcement*, 4> notifications_{};
    std::size_t nextNotification_ = 0;
};
