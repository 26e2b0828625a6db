// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/pushToTalkButton.h"

#include "widgets/errorBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr char16_t backspace = 0x08;
constexpr char16_t escape = 0x1b;
constexpr char16_t deleteCharacter = 0x7f;

void run(const PushToTalkButton::Handler& handler, const TalkInput& input) {
    if (handler) {
        guarded([&] { handler(input); });
    }
}

} // namespace

TalkKeyAction classifyTalkKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return shift || ctrl ? TalkKeyAction::Press : TalkKeyAction::Click;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return TalkKeyAction::FocusSlider;
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        return TalkKeyAction::Press;
    default:
        break;
    }
    // Alt with a key is a menu shortcut, not a character.
    if (modifiers.testFlag(Qt::AltModifier) && !ctrl) {
        return TalkKeyAction::Nothing;
    }
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return TalkKeyAction::Press;
    }
    if (text.isEmpty()) {
        return TalkKeyAction::Nothing;
    }
    const char16_t first = text.at(0).unicode();
    if (first == deleteCharacter) {
        return TalkKeyAction::Nothing;
    }
    if (first < 0x20) {
        // Control characters: Ctrl with a letter or a bracket, Backspace, Escape.
        return ctrl || first == backspace || first == escape ? TalkKeyAction::Press
                                                             : TalkKeyAction::Nothing;
    }
    return ctrl ? TalkKeyAction::Nothing : TalkKeyAction::Press;
}

PushToTalkButton::PushToTalkButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAttribute(Qt::WA_KeyCompression, false);
}

// Whether a letter keys the transmitter is whether this button has the
// focus: besides the theme's mark, a dotted rectangle round the caption in
// the caption's colour, plain in any theme.
void PushToTalkButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText), 1, Qt::DotLine);
    painter.setPen(pen);
    const QRect caption = fontMetrics().boundingRect(text());
    QRect around(QPoint(0, 0), caption.size() + QSize(16, 8));
    around.moveCenter(rect().center());
    painter.drawRect(around);
}

void PushToTalkButton::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (!autoRepeat_.acceptPress(*event)) {
        return;
    }
    switch (classifyTalkKey(event->key(), event->modifiers(), event->text())) {
    case TalkKeyAction::Press:
        run(onPress_, {TalkInput::Device::Key, event->key()});
        break;
    case TalkKeyAction::FocusSlider:
        if (arrowTarget_ != nullptr) {
            arrowTarget_->setFocus(Qt::OtherFocusReason);
        }
        break;
    case TalkKeyAction::Click:
    case TalkKeyAction::Nothing:
        break;
    }
}

void PushToTalkButton::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (!autoRepeat_.acceptRelease(*event)) {
        return;
    }
    run(onRelease_, {TalkInput::Device::Key, event->key()});
}

void PushToTalkButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        setDown(true);
    }
    run(onPress_, {TalkInput::Device::Mouse, static_cast<int>(event->button())});
}

// The second press of a double-click is a press like any other.
void PushToTalkButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

// The button stays pushed while the left button is held, wherever the pointer goes.
void PushToTalkButton::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void PushToTalkButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        setDown(false);
    }
    run(onRelease_, {TalkInput::Device::Mouse, static_cast<int>(event->button())});
}

void PushToTalkButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (onFocusLost_) {
        guarded(onFocusLost_);
    }
}
