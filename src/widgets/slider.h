// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/sliderModel.h"
#include "widgets/autoRepeatFilter.h"

#include <QWidget>
#include <functional>

// The horizontal slider of the main window and the band-limits dialog. The
// rules live in SliderModel; this widget paints the track, the ticks and
// the thumb and turns mouse and key events into the model's operator moves.
// A click or drag gives it the keyboard focus, but tabbing passes it by.
//
// It shows and moves a model of its own, or one that lives elsewhere (the
// station's tuning range) once bound to it.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    ~Slider() override;

    // From now on the slider shows and moves model, which must outlive it.
    void bindModel(SliderModel& model);

    int minimum() const { return model_->minimum(); }
    int maximum() const { return model_->maximum(); }
    int position() const { return model_->position(); }

    void setMinimum(int value);
    void setMaximum(int value);
    void setPosition(int value);
    void setLineStep(int value) { model_->setLineStep(value); }
    void setPageStep(int value) { model_->setPageStep(value); }
    void setTickInterval(int value);
    void setTicksBelow(bool below);
    // A move to value as one gesture of the operator's (an accessibility
    // tool setting the value): it notifies as the operator's moves do.
    void moveByOperator(int value);

    // The change event, run synchronously by every notification.
    void setOnChange(std::function<void()> handler) { model_->setOnChange(std::move(handler)); }

    // What a screen reader is told the value is: the position times factor,
    // so that a slider in 5 kHz steps says kHz. Each new value is reported
    // to it.
    void setAccessibleValueFactor(int factor);
    int accessibleValueFactor() const { return valueFactor_; }
    int accessibleValue() const { return model_->position() * valueFactor_; }

    // Where the thumb is drawn, in widget coordinates (tests aim at it).
    QRect thumbRect() const;

    QSize sizeHint() const override { return {150, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    enum class Gesture { None, Drag, Page };

    int trackLength() const;
    int thumbLeft(int position) const;
    int positionForThumbLeft(int left) const;
    void guardedUpdate(const std::function<void()>& move);
    void refresh();

    SliderModel ownModel_;
    SliderModel* model_ = &ownModel_;
    int tickInterval_ = 1;
    bool ticksBelow_ = true;
    Gesture gesture_ = Gesture::None;
    int grabOffset_ = 0;
    AutoRepeatFilter autoRepeat_;
    int valueFactor_ = 1;
    int reportedValue_ = 0;
    bool valueReportPending_ = false;
};
