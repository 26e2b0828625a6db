// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/maskedText.h"

#include <QLineEdit>
#include <QString>

// One channel field of the memory dialog: a line edit whose keys go to a
// MaskedText. Refused keys beep. An edited frequency field with a blank digit
// cannot be left (Tab, a click on another control of the dialog) and Enter
// in it is refused: the caret goes to the first missing digit, a beep
// sounds and the program's error box says why. Esc puts back what the field
// held before the edit.
class MaskedField : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedField(MaskedText::Kind kind, QWidget* parent = nullptr);

    // The field's reading: full width, blank positions as spaces.
    QString fieldText() const { return model_.text(); }
    // Set by the program: fitted, blanks shown as "_", not checked until the
    // operator edits it again.
    void setFieldText(const QString& text);

    // The operator has changed the field since the program last set it (or
    // since Esc).
    bool edited() const { return edited_; }

signals:
    // A key was refused (the field beeped).
    void beeped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyPress(QKeyEvent& event);
    void typeText(const QString& text);
    void eraseSelection();
    void render(int caret);
    void beep();

    // An edited frequency with a blank digit.
    bool mustStay() const { return edited_ && !model_.complete(); }
    // Beeps, puts the caret on the first missing digit and throws the
    // message for the error box; the focus stays here.
    [[noreturn]] void refuseLeave();
    // Whether a press at pos (in the window's coordinates) would move the
    // keyboard focus to another control of this window.
    bool pressTakesFocus(const QPoint& pos) const;

    MaskedText model_;
    MaskedText before_; // what Esc puts back
    bool edited_ = false;
};
