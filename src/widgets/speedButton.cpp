// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/speedButton.h"

#include "widgets/errorBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

SpeedButton* SpeedButtonGroup::downButton() const {
    for (const QPointer<SpeedButton>& button : buttons_) {
        if (button != nullptr && button->isDown()) {
            return button;
        }
    }
    return nullptr;
}

void SpeedButtonGroup::releaseOthers(SpeedButton* keep) {
    for (const QPointer<SpeedButton>& button : buttons_) {
        if (button != nullptr && button != keep && button->down_) {
            button->down_ = false;
            button->update();
        }
    }
}

SpeedButton::SpeedButton(const QString& caption, SpeedButtonGroup* group, QWidget* parent)
    : QWidget(parent), caption_(caption), group_(group) {
    setFocusPolicy(Qt::NoFocus);
    if (group_ != nullptr) {
        group_->add(this);
    }
}

SpeedButton::GroupKind SpeedButton::groupKind() const {
    if (group_ == nullptr) {
        return GroupKind::None;
    }
    return group_->allowAllUp() ? GroupKind::Toggle : GroupKind::OneDown;
}

void SpeedButton::setDown(bool down) {
    if (group_ == nullptr || down == down_) {
        return;
    }
    if (!down && !group_->allowAllUp()) {
        return;
    }
    down_ = down;
    if (down_) {
        group_->releaseOthers(this);
    }
    update();
}

void SpeedButton::click() {
    if (group_ != nullptr) {
        if (group_->allowAllUp()) {
            setDown(!down_);
        } else {
            setDown(true);
        }
    }
    if (onClick_) {
        onClick_();
    }
}

void SpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = true;
    pointerIn_ = true;
    update();
}

// The second press of a double-click is a press like the first.
void SpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != pointerIn_) {
        pointerIn_ = inside;
        update();
    }
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    pointerIn_ = false;
    update();
    if (rect().contains(event->position().toPoint())) {
        guarded([&] { click(); });
    }
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state &= ~QStyle::State_HasFocus;
    const bool sunken = down_ || (pressed_ && pointerIn_);
    option.state |= sunken ? QStyle::State_Sunken | QStyle::State_On : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    // The caption is centred by hand: the style's button margins are wider
    // than these small buttons.
    const int shift = sunken ? 1 : 0;
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, caption_);
}
