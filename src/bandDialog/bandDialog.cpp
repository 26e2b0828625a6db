// SPDX-License-Identifier: GPL-3.0-or-later
#include "bandDialog/bandDialog.h"

#include "radio/synthesizer.h"
#include "radio/tuning.h"
#include "station/stationCore.h"
#include "widgets/errorBox.h"
#include "widgets/focusShown.h"
#include "widgets/fonts.h"
#include "widgets/slider.h"
#include "widgets/titleBar.h"
#include "widgets/windowPlacement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// One slider position is one synthesizer step; the sliders span the band.
constexpr int lowestStep = tuning::vfoStepOf(synthesizer::bandLowKhz);   // 5200
// Both bounds are slider positions, not kHz; tuning::khzOfVfoStep turns a position back into kHz
// for the labels and for OK.
constexpr int highestStep = tuning::vfoStepOf(synthesizer::bandHighKhz); // 5600
constexpr int minimumGap = 10; // steps between the limits: 50 kHz

// Builds one limit slider that spans the whole band. It starts at the low end and stays there
// until onFill moves it to the station's value one second after construction.
Slider* newLimitSlider(QWidget* parent, const QString& name, int top) {
    auto* slider = new Slider(parent);
    slider->setObjectName(name);
    slider->setGeometry(16, top, 241, 9);
    slider->setMaximum(highestStep);
    slider->setMinimum(lowestStep);
    slider->setPosition(lowestStep);
    slider->setLineStep(1);
    slider->setPageStep(2);
    slider->setTickInterval(1);
    slider->setAccessibleValueFactor(synthesizer::stepKhz); // a screen reader says kHz
    // Unlike the main window's slider, these take part in tabbing.
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QLabel* newLimitLabel(const QString& text, const QString& name, QWidget* parent, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(windowFont(sansSerifFace, 19));
    label->move(296, top);
    label->adjustSize();
    return label;
}

// Shows a step as kHz, for example step 5400 as 27000, then resizes the label so that a longer
// number is not cut off.
void showLimit(QLabel& label, int step) {
    label.setText(QString::number(tuning::khzOfVfoStep(step)));
    label.adjustSize();
}

} // namespace

// The change callbacks are attached only after both sliders are built and positioned. The initial
// positions set in newLimitSlider therefore update nothing, and the labels show their placeholder
// texts until the first position change.
BandDialog::BandDialog(StationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), core_(core) {
    setWindowTitle(QStringLiteral("frequensy_setup"));
    centreOnFirstShow(*this);
    setFixedSize(393, 136);
    // Closing this dialog does not count toward the last window closing, so it never ends the
    // application by itself.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(8, 8, 377, 89);
    titleLabel_ = new QLabel(QStringLiteral("frequensy"), panel);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(windowFont(sansSerifFace, 19));
    titleLabel_->setGeometry(8, 8, 83, 24);
    upperSlider_ = newLimitSlider(panel, QStringLiteral("upperSlider"), 40);
    lowerSlider_ = newLimitSlider(panel, QStringLiteral("lowerSlider"), 64);
    upperLabel_ = newLimitLabel(QStringLiteral("Label1"), QStringLiteral("upperLabel"), panel, 32);
    lowerLabel_ = newLimitLabel(QStringLiteral("Label2"), QStringLiteral("lowerLabel"), panel, 56);
    // Each kHz label is its slider's label for a screen reader, which says
    // the label's name, then the slider's value in kHz.
    upperLabel_->setBuddy(upperSlider_);
    lowerLabel_->setBuddy(lowerSlider_);
    upperLabel_->setAccessibleName(QStringLiteral("Upper band limit, kHz"));
    lowerLabel_->setAccessibleName(QStringLiteral("Lower band limit, kHz"));
    setAccessibleName(QStringLiteral("Band limits"));
    upperSlider_->setAccessibleName(QStringLiteral("Upper band limit"));
    lowerSlider_->setAccessibleName(QStringLiteral("Lower band limit"));
    upperSlider_->setAccessibleDescription(
        QStringLiteral("In 5 kHz steps, 50 kHz above the lower"));
    lowerSlider_->setAccessibleDescription(
        QStringLiteral("In 5 kHz steps, 50 kHz below the upper"));
    // Each slider's tooltip repeats its screen-reader description, so users with and without a
    // screen reader get the same hint.
    for (Slider* slider : {upperSlider_, lowerSlider_}) {
        slider->setToolTip(slider->accessibleDescription());
    }

    cancelButton_ = new QPushButton(QStringLiteral("CANCEL"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(200, 104, 75, 25);
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(304, 104, 75, 25);
    // Neither Enter nor Escape presses a button here.
    cancelButton_->setAutoDefault(false);
    okButton_->setAutoDefault(false);

    setTabOrder(upperSlider_, lowerSlider_);
    setTabOrder(lowerSlider_, cancelButton_);
    setTabOrder(cancelButton_, okButton_);
    upperSlider_->setFocus();
    showKeyboardFocusAlways(*this);
    setTitleBar(*this, TitleBar::Plain);

    // The sliders' change events are plain calls: whatever they set off runs
    // inside the move or the handler that changed the slider.
    upperSlider_->setOnChange([this] { onUpperChanged(); });
    lowerSlider_->setOnChange([this] { onLowerChanged(); });
    connect(cancelButton_, &QPushButton::clicked, this,
            [this] { guarded([this] { onCancel(); }); });
    connect(okButton_, &QPushButton::clicked, this, [this] { guarded([this] { onOk(); }); });
    fillTimer_ = new QTimer(this);
    fillTimer_->setObjectName(QStringLiteral("fillTimer"));
    fillTimer_->setInterval(1000);
    connect(fillTimer_, &QTimer::timeout, this, [this] { guarded([this] { onFill(); }); });
    fillTimer_->start();
}

// A close asked for by the program itself through close() is not spontaneous and goes on to
// QWidget.
void BandDialog::closeEvent(QCloseEvent* event) {
    // The dialog has no close box: a close asked for by the window manager
    // (a title-bar button it draws anyway, Alt+F4) is refused.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Converts the station's kHz limits into slider steps, and each setPosition runs the change
// callback, so the labels and the other slider's range follow. With limits of 26500 and 27500 kHz,
// lower goes to 5300 and raises the upper minimum to 5310, then upper goes to 5500 and caps the
// lower maximum at 5490. Stopping the timer makes this a single fill, so no later tick overwrites
// the operator's edits.
void BandDialog::onFill() {
    lowerSlider_->setPosition(tuning::vfoStepOf(core_.bandLowKhz()));
    upperSlider_->setPosition(tuning::vfoStepOf(core_.bandHighKhz()));
    fillTimer_->stop();
}

// Keeps the lower slider at least minimumGap steps below this one: upper at 5500 allows the lower
// slider up to 5490, which is 27450 kHz against 27500.
void BandDialog::onUpperChanged() {
    showLimit(*upperLabel_, upperSlider_->position());
    lowerSlider_->setMaximum(upperSlider_->position() - minimumGap);
}

// The mirror rule: lower at 5300 forces the upper slider to 5310 or more, 50 kHz above.
void BandDialog::onLowerChanged() {
    showLimit(*lowerLabel_, lowerSlider_->position());
    upperSlider_->setMinimum(lowerSlider_->position() + minimumGap);
}

// Sends lower, then upper, in kHz. The dialog is only hidden, so its positions remain for the next
// time it is shown.
void BandDialog::onOk() {
    core_.onBandLimitsApplied(tuning::khzOfVfoStep(lowerSlider_->position()),
                              tuning::khzOfVfoStep(upperSlider_->position()));
    hide();
}

// Positions are not restored, so moved sliders show their moved values when the dialog reappears,
// while the station keeps its old limits.
void BandDialog::onCancel() {
    hide();
}
