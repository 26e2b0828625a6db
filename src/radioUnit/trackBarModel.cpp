#include "trackBarModel.h"

#include <Qt>

void TrackBarModel::setMinimum(int value) {
    if (value > maximum_) {
        return;
    }
    minimum_ = value;
    moveByProgram(position_);
}

void TrackBarModel::setMaximum(int value) {
    if (value < minimum_) {
        return;
    }
    maximum_ = value;
    moveByProgram(position_);
}

void TrackBarModel::setPosition(int value) {
    moveByProgram(value);
}

int TrackBarModel::clamped(int value) const {
    if (value < minimum_) {
        value = minimum_;
    }
    if (value > maximum_) {
        value = maximum_;
    }
    return value;
}

void TrackBarModel::moveByProgram(int value) {
    const int next = clamped(value);
    if (next == position_) {
        return;
    }
    position_ = next;
    fire();
}

void TrackBarModel::operatorMove(int value) {
    position_ = clamped(value);
    fire();
}

void TrackBarModel::fire() {
    if (onChange_) {
        // A copy: the handler may replace itself while it runs.
        const auto handler = onChange_;
        handler();
    }
}

void TrackBarModel::stepLines(int count) {
    operatorMove(position_ + count * lineStep_);
}

void TrackBarModel::stepPages(int count) {
    operatorMove(position_ + count * pageStep_);
}

void TrackBarModel::moveToEnd(bool toMaximum) {
    operatorMove(toMaximum ? maximum_ : minimum_);
}

void TrackBarModel::endGesture() {
    fire();
}

void TrackBarModel::dragTo(int value) {
    const int next = clamped(value);
    if (next == position_) {
        return;
    }
    position_ = next;
    fire();
}

void TrackBarModel::endDrag() {
    fire();
    fire();
}

bool TrackBarModel::isNavigationKey(int key) {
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

bool TrackBarModel::keyPressed(int key) {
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

bool TrackBarModel::keyReleased(int key) {
    if (!isNavigationKey(key)) {
        return false;
    }
    endGesture();
    return true;
}
