// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/speedButton.h"

#include "widgets/errorBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>
#include <utility>

namespace {

// Grey levels (0 .. 255) between a button that is down and one that is up,
// at the least. A style's sunken face alone is 13 to 32 levels darker.
constexpr int downContrast = 64;

// The face and the caption of a button that is down: the theme's selection
// colours, or where those lie too near the button face (some dark themes),
// the face and its caption swapped.
std::pair<QColor, QColor> downColours(const QPalette& palette) {
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    if (std::abs(qGray(highlight.rgb()) - qGray(face.rgb())) >= downContrast) {
        return {highlight, palette.color(QPalette::HighlightedText)};
    }
    return {palette.color(QPalette::ButtonText), face};
}

} // namespace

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
    QColor captionColour = palette().color(QPalette::ButtonText);
    if (down_) {
        // Which of M1 .. M8 and VFO is down must show at a glance, in any theme.
        const auto [face, caption] = downColours(palette());
        painter.fillRect(rect().adjusted(2, 2, -2, -2), face);
        captionColour = caption;
    }
    // The caption is centred by hand: the style's button margins are wider
    // than these small buttons.
    const int shift = sunken ? 1 : 0;
    painter.setPen(captionColour);
    painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, caption_);
}
