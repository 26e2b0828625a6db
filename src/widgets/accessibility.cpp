// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/accessibility.h"

#include "widgets/announcer.h"
#include "widgets/errorBox.h"
#include "widgets/pushToTalkButton.h"
#include "widgets/slider.h"
#include "widgets/speedButton.h"

#include <QAccessibleWidget>
#include <cmath>

namespace {

// Gives a SpeedButton the role of its group, its caption as a fallback name, a checked state and a
// press action that clicks it.
class SpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(SpeedButton* button)
        : QAccessibleWidget(button, roleOf(*button)) {}

    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        // Only the Name text falls back to the caption, and only when Qt's own answer is empty.
        return kind == QAccessible::Name && text.isEmpty() ? button()->caption() : text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Radio and check roles carry a checked state taken from whether the button is down; a
        // plain button has none.
        if (role() != QAccessible::Button) {
            state.checkable = true;
            state.checked = button()->isDown();
        }
        return state;
    }
    QStringList actionNames() const override {
        // The press action is listed first, ahead of what QAccessibleWidget offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // The click goes through guarded, like every other action here that runs the widget's
            // own code.
            guarded([this] { button()->click(); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    SpeedButton* button() const { return static_cast<SpeedButton*>(widget()); }
    static QAccessible::Role roleOf(const SpeedButton& button) {
        switch (button.groupKind()) {
        case SpeedButton::GroupKind::None:
            return QAccessible::Button;
        case SpeedButton::GroupKind::OneDown:
            return QAccessible::RadioButton;
        case SpeedButton::GroupKind::Toggle:
            return QAccessible::CheckBox;
        }
        // Reached only for a value outside the three kinds the switch names.
        return QAccessible::Button;
    }
};

// Exposes the slider as a value in its own unit, so that a screen reader reads and sets
// frequencies rather than positions.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(Slider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    // Increase and Decrease step as the arrow keys do.
    void doAction(const QString& action) override {
        if (action == increaseAction() || action == decreaseAction()) {
            // One position either way, as moveByOperator takes it, so the move tunes exactly as
            // the operator's own move does.
            const int step = action == increaseAction() ? 1 : -1;
            guarded([&] { slider()->moveByOperator(slider()->position() + step); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    // In the slider's unit (kHz for a slider in 5 kHz steps), not in steps.
    QVariant currentValue() const override { return slider()->accessibleValue(); }
    // The value is set as the operator's own move is: it tunes the radio.
    // A value between two steps goes to the nearer one.
    void setCurrentValue(const QVariant& value) override {
        const int factor = slider()->accessibleValueFactor();
        // With a factor of 5, 7012 gives 1402.4, which rounds to 1402, and 7013 gives 1402.6,
        // which rounds to 1403; an exact half such as 7012.5 rounds away from zero, to 1403.
        const int position = static_cast<int>(std::lround(value.toDouble() / factor));
        guarded([&] { slider()->moveByOperator(position); });
    }
    // With a factor of 5, a maximum position of 1403 reads as 7015.
    QVariant maximumValue() const override { return scaled(slider()->maximum()); }
    QVariant minimumValue() const override { return scaled(slider()->minimum()); }
    // The smallest change that moves the slider is one position, that is, one factor's worth of
    // value.
    QVariant minimumStepSize() const override { return slider()->accessibleValueFactor(); }

private:
    Slider* slider() const { return static_cast<Slider*>(widget()); }
    int scaled(int position) const { return position * slider()->accessibleValueFactor(); }
};

class PushToTalkAccessible : public QAccessibleWidget {
public:
    explicit PushToTalkAccessible(PushToTalkButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}
    QString text(QAccessible::Text kind) const override {
        const QString text = QAccessibleWidget::text(kind);
        return kind == QAccessible::Name && text.isEmpty()
                   ? static_cast<PushToTalkButton*>(widget())->text()
                   : text;
    }
    // No press: QAccessibleWidget offers focus only.
};

// Called by Qt for each object whose accessible interface is asked for; returning nullptr leaves
// that object to Qt's other factories and built-in interfaces.
QAccessibleInterface* accessibleOf(const QString& key, QObject* object) {
    Q_UNUSED(key);
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // The widget's own classes are tried first, each by qobject_cast, so a subclass of one of them
    // gets that class's interface.
    if (auto* button = qobject_cast<SpeedButton*>(widget)) {
        return new SpeedButtonAccessible(button);
    }
    if (auto* slider = qobject_cast<Slider*>(widget)) {
        return new SliderAccessible(slider);
    }
    if (auto* pushToTalk = qobject_cast<PushToTalkButton*>(widget)) {
        return new PushToTalkAccessible(pushToTalk);
    }
    if (auto* announcement = qobject_cast<Announcement*>(widget)) {
        return new QAccessibleWidget(announcement, QAccessible::Notification);
    }
    // The program's windows are plain widgets: without this they would be
    // fillers in the accessible tree, not frames and dialogs.
    const bool ownWindow =
        widget->isWindow() && widget->metaObject()->superClass() == &QWidget::staticMetaObject;
    // Only windows whose class derives directly from QWidget qualify; a QDialog or any other Qt
    // class keeps its own interface.
    if (ownWindow) {
        // The window flag, not the class, tells a dialog from a frame.
        const bool dialog = widget->windowType() == Qt::Dialog;
        return new QAccessibleWidget(widget, dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibility() {
    // The factory applies only to interfaces created after it is installed.
    QAccessible::installFactory(accessibleOf);
}
