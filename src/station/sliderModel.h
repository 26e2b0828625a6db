// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The tuning slider's rules, without any widget.
//
// The range is never inverted: a minimum above the maximum, or a maximum
// below the minimum, is ignored. Every accepted range change and every
// position set by the program clamps the position, first up to the minimum,
// then down to the maximum, and fires the change event only when the position
// really moved. The event runs synchronously, before the setter returns, so a
// handler that changes the range again runs nested.
//
// The operator's moves are notifications: each one fires the change event
// without comparing positions, and the end of every gesture fires it once
// more (twice after a drag of the thumb).
class SliderModel {
public:
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int position() const { return position_; }
    int lineStep() const { return lineStep_; }
    int pageStep() const { return pageStep_; }

    void setMinimum(int value);
    void setMaximum(int value);
    void setPosition(int value);
    void setLineStep(int value) { lineStep_ = value; }
    void setPageStep(int value) { pageStep_ = value; }

    // The change event. None is set while the window is being built, so
    // nothing fires then.
    void setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    // Told of every change of the range or the position, before the change
    // event runs: what draws the slider.
    void setOnMoved(std::function<void()> observer) { onMoved_ = std::move(observer); }

    // Operator moves. Each fires once, even when the position cannot move.
    void stepLines(int count);      // arrow keys: count lines
    void stepPages(int count);      // Page Up/Down, a click beside the thumb
    void moveToEnd(bool toMaximum); // Home and End
    void moveTo(int value);         // anywhere, as one step
    void endGesture();              // a key released, a page click's button released

    // Dragging the thumb: a notification for every new position, and two at
    // the end (the final position, then the end of the gesture).
    void dragTo(int value);
    void endDrag();

    // The keys the slider understands once it has the focus (Qt key codes).
    // Returns false for any other key, which the slider leaves alone.
    bool keyPressed(int key);
    bool keyReleased(int key);
    static bool isNavigationKey(int key);

private:
    int clamped(int value) const;
    void operatorMove(int value);
    void moveByProgram(int value);
    void fire();
    void moved();

    int minimum_ = 0;
    int maximum_ = 10;
    int position_ = 0;
    int lineStep_ = 1;
    int pageStep_ = 2;
    std::function<void()> onChange_;
    std::function<void()> onMoved_;
};
