// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/maskedField.h"

#include "widgets/errorBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWindow>

namespace {

const QString invalidInput =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");

// Keys that move the caret or the selection, or copy it: the line edit's
// own handling of these changes no text.
bool movesOrCopies(const QKeyEvent& event) {
    static constexpr QKeySequence::StandardKey keys[] = {
        QKeySequence::MoveToNextChar,     QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord,     QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,  QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock, QKeySequence::MoveToEndOfBlock,
        QKeySequence::SelectNextChar,     QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,     QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,  QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock, QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectAll,          QKeySequence::Copy,
    };
    for (const QKeySequence::StandardKey key : keys) {
        if (event.matches(key)) {
            return true;
        }
    }
    return event.key() == Qt::Key_Home || event.key() == Qt::Key_End;
}

} // namespace

MaskedField::MaskedField(MaskedText::Kind kind, QWidget* parent)
    : QLineEdit(parent), model_(kind), before_(kind) {
    setMaxLength(model_.width());
    // Every change goes through the model: no input method, no drops, no
    // context menu with its undo and paste.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    render(0);
}

void MaskedField::setFieldText(const QString& text) {
    model_.setText(text);
    before_ = model_;
    edited_ = false;
    render(0);
}

void MaskedField::render(int caret) {
    QLineEdit::setText(model_.displayText());
    setCursorPosition(caret);
}

void MaskedField::beep() {
    QApplication::beep();
    emit beeped();
}

void MaskedField::refuseLeave() {
    beep();
    setCursorPosition(model_.firstMissing());
    throw ActionError(invalidInput);
}

void MaskedField::keyPressEvent(QKeyEvent* event) {
    guarded([&] { keyPress(*event); });
}

void MaskedField::keyPress(QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste)) {
        typeText(QApplication::clipboard()->text());
        return;
    }
    if (event.matches(QKeySequence::Cut)) {
        if (hasSelectedText()) {
            copy();
            eraseSelection();
        }
        return;
    }
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mustStay()) {
            refuseLeave();
        }
        return;
    case Qt::Key_Escape:
        if (!edited_) {
            event.ignore();
            return;
        }
        model_ = before_;
        edited_ = false;
        render(cursorPosition());
        return;
    case Qt::Key_Backspace:
        if (hasSelectedText()) {
            eraseSelection();
        } else if (const std::optional<int> caret = model_.backspace(cursorPosition())) {
            edited_ = true;
            render(*caret);
        }
        return;
    case Qt::Key_Delete:
        if (hasSelectedText()) {
            eraseSelection();
        } else if (const std::optional<int> caret = model_.deleteAt(cursorPosition())) {
            edited_ = true;
            render(*caret);
        }
        return;
    default:
        break;
    }
    if (movesOrCopies(event)) {
        QLineEdit::keyPressEvent(&event);
        return;
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.front().isPrint()) {
        typeText(text);
        return;
    }
    event.ignore();
}

void MaskedField::typeText(const QString& text) {
    MaskedText next = model_;
    int caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        next.erase(caret, caret + selectionLength());
    }
    bool typed = false;
    bool refused = false;
    for (const QChar c : text) {
        const std::optional<int> after = next.type(caret, c);
        if (!after) {
            // A paste stops at the first character that does not fit.
            refused = true;
            break;
        }
        caret = *after;
        typed = true;
    }
    if (typed) {
        model_ = next;
        edited_ = true;
        render(caret);
    }
    if (refused) {
        beep();
    }
}

void MaskedField::eraseSelection() {
    const int from = selectionStart();
    model_.erase(from, from + selectionLength());
    edited_ = true;
    render(from);
}

void MaskedField::focusInEvent(QFocusEvent* event) {
    guarded([&] {
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            before_ = model_;
        }
        // Clicks elsewhere in the window are checked before they move the focus.
        if (QWindow* handle = window()->windowHandle()) {
            handle->installEventFilter(this);
        }
    });
    QLineEdit::focusInEvent(event);
}

bool MaskedField::focusNextPrevChild(bool next) {
    bool refused = false;
    guarded([&] {
        if (mustStay()) {
            refused = true;
            refuseLeave();
        }
    });
    return refused || QLineEdit::focusNextPrevChild(next);
}

void MaskedField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // No pasting of the mouse selection past the model.
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

bool MaskedField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
        return QLineEdit::eventFilter(watched, event);
    }
    bool refused = false;
    guarded([&] {
        if (watched == window()->windowHandle() && window()->focusWidget() == this && mustStay() &&
            pressTakesFocus(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            refused = true;
            refuseLeave();
        }
    });
    return refused || QLineEdit::eventFilter(watched, event);
}

bool MaskedField::pressTakesFocus(const QPoint& pos) const {
    QWidget* widget = window()->childAt(pos);
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == this || widget->hasFocus()) {
            return false;
        }
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) != 0) {
            return true;
        }
        if (widget->isWindow()) {
            return false;
        }
    }
    return false;
}
