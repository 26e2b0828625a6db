// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/autoRepeatFilter.h"

#include <QPushButton>
#include <functional>

// What a key pressed on the push-to-talk button does.
enum class TalkKeyAction {
    Press,       // a key that produces a character: keys the transmitter
    Click,       // Enter without Shift or Ctrl: a click of the button, which does nothing
    FocusSlider, // an arrow key: the focus moves to the tuning slider
    Nothing,     // keys that produce no character (Shift, F1, ...)
};

// How PUSH TO TALK was pressed or released: by a key (code: its Qt key) or
// by a mouse button (code: its Qt::MouseButton).
struct TalkInput {
    enum class Device { Mouse, Key };
    Device device;
    int code;
};

// Decides from the key, its modifiers and the text it produced.
TalkKeyAction classifyTalkKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The PUSH TO TALK button. It does not click like Qt's push button: every
// character-producing key press (each auto-repeat too) and every mouse button
// press reaches the press handler; every real key release and every mouse
// button release reaches the release handler, the mouse's wherever the
// pointer is by then. The auto-repeat releases the X server sends between
// the repeats of a held key are not releases (see AutoRepeatFilter).
class PushToTalkButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushToTalkButton(const QString& caption, QWidget* parent = nullptr);

    using Handler = std::function<void(const TalkInput&)>;
    void setOnPress(Handler handler) { onPress_ = std::move(handler); }
    void setOnRelease(Handler handler) { onRelease_ = std::move(handler); }
    // Run when the keyboard focus leaves the button, for whatever reason.
    void setOnFocusLost(std::function<void()> handler) { onFocusLost_ = std::move(handler); }
    // Where an arrow key sends the focus.
    void setArrowFocusTarget(QWidget* target) { arrowTarget_ = target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Handler onPress_;
    Handler onRelease_;
    std::function<void()> onFocusLost_;
    QWidget* arrowTarget_ = nullptr;
    AutoRepeatFilter autoRepeat_;
};
