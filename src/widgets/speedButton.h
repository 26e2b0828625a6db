// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class SpeedButton;

// Speed buttons that share a group index. Without all-up, exactly one of them
// is down at any time (radio buttons); with all-up they may all be up, and a
// click toggles the clicked one.
class SpeedButtonGroup {
public:
    explicit SpeedButtonGroup(bool allowAllUp) : allowAllUp_(allowAllUp) {}
    SpeedButtonGroup(const SpeedButtonGroup&) = delete;
    SpeedButtonGroup& operator=(const SpeedButtonGroup&) = delete;

    bool allowAllUp() const { return allowAllUp_; }
    SpeedButton* downButton() const;

private:
    friend class SpeedButton;
    void add(SpeedButton* button) { buttons_.emplace_back(button); }
    void releaseOthers(SpeedButton* keep);

    bool allowAllUp_;
    // The buttons belong to their window, which may outlive the group or be
    // outlived by it.
    std::vector<QPointer<SpeedButton>> buttons_;
};

// A flat button that never takes the keyboard focus. Only the left mouse
// button clicks it, and only when released over it. In a group a click first
// puts the button down (or toggles it, with all-up) and then runs the click
// handler; clicking the button that is already down runs the handler again.
// Putting a button down or up by program runs no handler.
class SpeedButton : public QWidget {
    Q_OBJECT
public:
    SpeedButton(const QString& caption, SpeedButtonGroup* group, QWidget* parent = nullptr);

    // How the button behaves with the others: alone (a plain push button), one
    // of a group of which exactly one is down, or a toggle that may be up.
    enum class GroupKind { None, OneDown, Toggle };
    GroupKind groupKind() const;

    QString caption() const { return caption_; }
    bool isDown() const { return down_; }
    // By program: fires nothing. In a radio group, down releases the others
    // and the last button down cannot be put up.
    void setDown(bool down);

    void setOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    // A click as the operator's left button makes it: the group first, then
    // the click handler. For callers outside the window, such as remote control.
    void click();

    QSize sizeHint() const override { return {23, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class SpeedButtonGroup;

    QString caption_;
    SpeedButtonGroup* group_;
    bool down_ = false;
    bool pressed_ = false;   // the left button went down on us
    bool pointerIn_ = false; // and the pointer is over us
    std::function<void()> onClick_;
};
