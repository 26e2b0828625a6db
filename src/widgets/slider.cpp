// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/slider.h"

#include "widgets/errorBox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {
constexpr int thumbWidth = 11;
constexpr int thumbHeight = 12;
constexpr int trackTop = 4;
constexpr int trackHeight = 4;
constexpr int tickLength = 3;
constexpr int maxTicks = 200; // beyond that the ticks merge into a bar
} // namespace

Slider::Slider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_KeyCompression, false);
    ownModel_.setOnMoved([this] { refresh(); });
}

Slider::~Slider() {
    model_->setOnMoved({});
}

void Slider::bindModel(SliderModel& model) {
    model_->setOnMoved({});
    model_ = &model;
    model_->setOnMoved([this] { refresh(); });
    refresh();
}

void Slider::setMinimum(int value) {
    model_->setMinimum(value);
}

void Slider::setMaximum(int value) {
    model_->setMaximum(value);
}

void Slider::setPosition(int value) {
    model_->setPosition(value);
}

void Slider::moveByOperator(int value) {
    model_->moveTo(value);
    model_->endGesture();
}

void Slider::setAccessibleValueFactor(int factor) {
    valueFactor_ = factor;
    refresh();
}

// Repaints, and tells a screen reader of a new value: it speaks the value of
// the focused slider as it changes. The value is told once the event that
// moved the slider has been handled, so that a move that narrows the range
// and then sets the position says where it ended, not where it passed.
void Slider::refresh() {
    update();
    if (valueReportPending_) {
        return;
    }
    valueReportPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            valueReportPending_ = false;
            const int value = accessibleValue();
            if (value != reportedValue_) {
                reportedValue_ = value;
                QAccessibleValueChangeEvent event(this, value);
                QAccessible::updateAccessibility(&event);
            }
        },
        Qt::QueuedConnection);
}

void Slider::setTickInterval(int value) {
    tickInterval_ = value;
    update();
}

void Slider::setTicksBelow(bool below) {
    ticksBelow_ = below;
    update();
}

int Slider::trackLength() const {
    return std::max(1, width() - thumbWidth);
}

int Slider::thumbLeft(int position) const {
    const int span = model_->maximum() - model_->minimum();
    if (span <= 0) {
        return 0;
    }
    const long long offset = static_cast<long long>(position - model_->minimum()) * trackLength();
    return static_cast<int>((offset + span / 2) / span);
}

int Slider::positionForThumbLeft(int left) const {
    const int span = model_->maximum() - model_->minimum();
    left = std::clamp(left, 0, trackLength());
    const long long scaled = static_cast<long long>(left) * span;
    return model_->minimum() + static_cast<int>((scaled + trackLength() / 2) / trackLength());
}

QRect Slider::thumbRect() const {
    constexpr int top = trackTop - thumbHeight / 2 + trackHeight / 2 + 2;
    // A slider lower than the thumb shows the whole of a shorter thumb.
    const int shown = std::clamp(height() - top, 4, thumbHeight);
    return {thumbLeft(model_->position()), top, thumbWidth, shown};
}

// Operator moves come straight from Qt: their handlers run guarded, and the
// thumb is repainted afterwards whatever they did.
void Slider::guardedUpdate(const std::function<void()>& move) {
    guarded(move);
    refresh();
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const int half = thumbWidth / 2;
    const QRect track(half, trackTop, width() - thumbWidth, trackHeight);
    qDrawShadePanel(&painter, track, pal, true, 1);

    const int span = model_->maximum() - model_->minimum();
    painter.setPen(pal.color(QPalette::WindowText));
    const QRect thumb = thumbRect();
    const int tickTop = ticksBelow_ ? thumb.bottom() + 1 : 0;
    auto tickAt = [&](int position, int length) {
        const int x = half + thumbLeft(position);
        painter.drawLine(x, tickTop, x, tickTop + length - 1);
    };
    if (span > 0 && tickInterval_ > 0) {
        // Too many ticks merge: then every n-th one, still on the interval.
        const int every = 1 + span / tickInterval_ / maxTicks;
        const int step = tickInterval_ * every;
        for (int p = model_->minimum() + step; p < model_->maximum(); p += step) {
            tickAt(p, tickLength - 1);
        }
    }
    tickAt(model_->minimum(), tickLength);
    tickAt(model_->maximum(), tickLength);

    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = thumb;
    option.state |= gesture_ == Gesture::Drag ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(0, 0, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gesture_ != Gesture::None) {
        event->accept();
        return;
    }
    const QRect thumb = thumbRect();
    const int x = event->position().toPoint().x();
    if (x >= thumb.left() && x <= thumb.right()) {
        gesture_ = Gesture::Drag;
        grabOffset_ = x - thumb.left();
        update();
        return;
    }
    gesture_ = Gesture::Page;
    guardedUpdate([&] { model_->stepPages(x < thumb.left() ? -1 : 1); });
}

void Slider::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (gesture_ != Gesture::Drag) {
        return;
    }
    const int left = event->position().toPoint().x() - grabOffset_;
    guardedUpdate([&] { model_->dragTo(positionForThumbLeft(left)); });
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gesture_ == Gesture::None) {
        return;
    }
    const Gesture ended = gesture_;
    gesture_ = Gesture::None;
    guardedUpdate([&] {
        if (ended == Gesture::Drag) {
            model_->endDrag();
        } else {
            model_->endGesture();
        }
    });
}

void Slider::keyPressEvent(QKeyEvent* event) {
    if (!SliderModel::isNavigationKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Every repeat of a held key is a step, but not the leftover press of a
    // repeat pair whose release already ended the gesture.
    if (!autoRepeat_.acceptPress(*event)) {
        return;
    }
    guardedUpdate([&] { model_->keyPressed(event->key()); });
}

void Slider::keyReleaseEvent(QKeyEvent* event) {
    if (!SliderModel::isNavigationKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key's auto-repeat arrives as release and press pairs, not all of
    // them marked as such: only the real release ends the gesture.
    if (!autoRepeat_.acceptRelease(*event)) {
        return;
    }
    guardedUpdate([&] { model_->keyReleased(event->key()); });
}
