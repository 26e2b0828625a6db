// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/sliderModel.h"

#include <Qt>

void SliderModel::setMinimum(int value) {
    if (value > maximum_) {
        return;
    }
    minimum_ = value;
    moved();
    moveByProgram(position_);
}

void SliderModel::setMaximum(int value) {
    if (value < minimum_) {
        return;
    }
    maximum_ = value;
    moved();
    moveByProgram(position_);
}

void SliderModel::setPosition(int value) {
    moveByProgram(value);
}

int SliderModel::clamped(int value) const {
    if (value < minimum_) {
        value = minimum_;
    }
    if (value > maximum_) {
        value = maximum_;
    }
    return value;
}

void SliderModel::moveByProgram(int value) {
    const int next = clamped(value);
    if (next == position_) {
        return;
    }
    position_ = next;
    moved();
    fire();
}

void SliderModel::operatorMove(int value) {
    position_ = clamped(value);
    moved();
    fire();
}

void SliderModel::moved() {
    if (onMoved_) {
        onMoved_();
    }
}

void SliderModel::fire() {
    if (onChange_) {
        // A copy: the handler may replace itself while it runs.
        const auto handler = onChange_;
        handler();
    }
}

void SliderModel::stepLines(int count) {
    operatorMove(position_ + count * lineStep_);
}

void SliderModel::stepPages(int count) {
    operatorMove(position_ + count * pageStep_);
}

void SliderModel::moveToEnd(bool toMaximum) {
    operatorMove(toMaximum ? maximum_ : minimum_);
}

void SliderModel::moveTo(int value) {
    operatorMove(value);
}

void SliderModel::endGesture() {
    fire();
}

// A drag notifies only where the thumb reaches a new position, as a move
// by the program does.
void SliderModel::dragTo(int value) {
    moveByProgram(value);
}

void SliderModel::endDrag() {
    fire();
    fire();
}

bool SliderModel::isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool SliderModel::keyPressed(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        stepLines(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        stepLines(1);
        return true;
    case Qt::Key_PageUp:
        stepPages(-1);
        return true;
    case Qt::Key_PageDown:
        stepPages(1);
        return true;
    case Qt::Key_Home:
        moveToEnd(false);
        return true;
    case Qt::Key_End:
        moveToEnd(true);
        return true;
    default:
        return false;
    }
}

bool SliderModel::keyReleased(int key) {
    if (!isNavigationKey(key)) {
        return false;
    }
    endGesture();
    return true;
}
