// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/oncePerPress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A key event goes first to the focus widget of the window it is for (to
// the window itself when none has the focus), then up to its parents while
// they pass it on: the first is the one that counts.
bool firstReceiver(QObject* watched) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return false;
    }
    QWidget* focus = widget->window()->focusWidget();
    return widget == (focus != nullptr ? focus : widget->window());
}

} // namespace

OncePerPress::OncePerPress(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

OncePerPress::~OncePerPress() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool OncePerPress::firstPress(const QKeyEvent& event) {
    // The leftover press of a repeat pair whose release already counted.
    if (!autoRepeat_.acceptPress(event)) {
        return false;
    }
    if (event.isAutoRepeat()) {
        return false;
    }
    return held_.insert(event.nativeScanCode()).second;
}

void OncePerPress::released(const QKeyEvent& event) {
    if (autoRepeat_.acceptRelease(event)) {
        held_.erase(event.nativeScanCode());
    }
}

// Qt asks the focus widget whether it takes the key itself before it runs a
// shortcut: taking it here keeps the shortcut quiet.
bool OncePerPress::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keys_.contains(key->key()) && firstReceiver(watched) && !firstPress(*key)) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (keys_.contains(key->key()) && firstReceiver(watched)) {
            released(*key);
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        held_.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
