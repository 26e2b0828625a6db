// SPDX-License-Identifier: GPL-3.0-or-later
#include "channelDialog/channelDialog.h"

#include "settings/integerText.h"
#include "settings/stationSettings.h"
#include "widgets/errorBox.h"
#include "widgets/focusShown.h"
#include "widgets/maskedField.h"
#include "widgets/titleBar.h"
#include "widgets/windowPlacement.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int rowTop = 40;     // first row, on the panel
constexpr int rowSpacing = 24; // from one row to the next
constexpr int fieldHeight = 21;
constexpr int nameLeft = 72;
constexpr int nameColumnWidth = 57;
constexpr int receiveLeft = 136;
constexpr int transmitLeft = 200;
constexpr int frequencyColumnWidth = 65;
constexpr QPoint panelPlace(8, 8);

int rowY(int channel) {
    return rowTop + rowSpacing * (channel - 1);
}

MaskedField* newField(MaskedText::Kind kind, const QString& name, QWidget* parent, int left,
                      int top, int width) {
    auto* field = new MaskedField(kind, parent);
    field->setObjectName(name);
    field->setGeometry(left, top, width, fieldHeight);
    return field;
}

void newLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
}

// A frequency field's text as a whole number of kHz.
int32_t fieldKhz(const MaskedField& field) {
    const QString text = field.fieldText();
    const std::optional<int32_t> value = parseInteger(text);
    if (!value) {
        throw ActionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return *value;
}

} // namespace

ChannelDialog::ChannelDialog(StationState& station, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      station_(station) {
    setWindowTitle(QStringLiteral("memoSetup"));
    centreOnFirstShow(*this);
    setFixedSize(401, 275);
    setAttribute(Qt::WA_QuitOnClose, false);

    buildFields();
    nameFieldsForScreenReaders();
    buildButtons();
    orderTabs();
    okButton_->setFocus();
    showKeyboardFocusAlways(*this);
    setTitleBar(*this, TitleBar::SystemMenu);

    connect(okButton_, &QPushButton::clicked, this, [this] { guarded([this] { onOk(); }); });
    connect(cancelButton_, &QPushButton::clicked, this,
            [this] { guarded([this] { onCancel(); }); });
    fillTimer_ = new QTimer(this);
    fillTimer_->setObjectName(QStringLiteral("fillTimer"));
    fillTimer_->setInterval(1000);
    connect(fillTimer_, &QTimer::timeout, this, [this] { guarded([this] { onFill(); }); });
    fillTimer_->start();
}

// The panel with its headings, the row labels and the eight rows of fields.
void ChannelDialog::buildFields() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(panelPlace.x(), panelPlace.y(), 289, 257);
    newLabel(QStringLiteral("NAME"), panel, 80, 16);
    newLabel(QStringLiteral("RX"), panel, 160, 16);
    newLabel(QStringLiteral("TX"), panel, 216, 16);

    using Kind = MaskedText::Kind;
    for (int k = 1; k <= channelCount; ++k) {
        const QString caption = k == 1 ? QStringLiteral("CH 1") : QStringLiteral("CH%1").arg(k);
        newLabel(caption, panel, 16, rowY(k) + 4);
        nameFields_[k] = newField(Kind::Name, QStringLiteral("nameField%1").arg(k), panel, nameLeft,
                                  rowY(k), nameColumnWidth);
    }
    for (int k = 1; k <= channelCount; ++k) {
        const QString name = QStringLiteral("receiveField%1").arg(k);
        // Channel 2's receive field sits on the dialog itself, over the
        // panel's row-2 place, and comes last in the tab order.
        receiveFields_[k] =
            k == 2 ? newField(Kind::Frequency, name, this, panelPlace.x() + receiveLeft,
                              panelPlace.y() + rowY(k), frequencyColumnWidth)
                   : newField(Kind::Frequency, name, panel, receiveLeft, rowY(k),
                              frequencyColumnWidth);
    }
    for (int k = 1; k <= channelCount; ++k) {
        transmitFields_[k] = newField(Kind::Frequency, QStringLiteral("transmitField%1").arg(k),
                                      panel, transmitLeft, rowY(k), frequencyColumnWidth);
    }
}

void ChannelDialog::nameFieldsForScreenReaders() {
    setAccessibleName(QStringLiteral("Memory channels"));
    for (int k = 1; k <= channelCount; ++k) {
        nameFields_[k]->setAccessibleName(QStringLiteral("Channel %1 name").arg(k));
        receiveFields_[k]->setAccessibleName(
            QStringLiteral("Channel %1 receive frequency, kHz").arg(k));
        transmitFields_[k]->setAccessibleName(
            QStringLiteral("Channel %1 transmit frequency, kHz").arg(k));
    }
}

void ChannelDialog::buildButtons() {
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(312, 24, 75, 25);
    cancelButton_ = new QPushButton(QStringLiteral("CANCEL"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setGeometry(312, 72, 75, 25);
    // Enter on a focused button presses it, as space does.
    okButton_->setAutoDefault(true);
    cancelButton_->setAutoDefault(true);
}

// OK, CANCEL, the names, the receive fields but channel 2's, the transmit
// fields, and channel 2's receive field last.
void ChannelDialog::orderTabs() {
    QWidget* previous = okButton_;
    const auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    chain(cancelButton_);
    for (int k = 1; k <= channelCount; ++k) {
        chain(nameFields_[k]);
    }
    for (int k = 1; k <= channelCount; ++k) {
        if (k != 2) {
            chain(receiveFields_[k]);
        }
    }
    for (int k = 1; k <= channelCount; ++k) {
        chain(transmitFields_[k]);
    }
    chain(receiveFields_[2]);
}

void ChannelDialog::onFill() {
    for (int k = 1; k <= channelCount; ++k) {
        nameFields_[k]->setFieldText(station_.channels[k].name);
    }
    for (int k = 1; k <= channelCount; ++k) {
        receiveFields_[k]->setFieldText(QString::number(station_.channels[k].receiveKhz));
    }
    for (int k = 1; k <= channelCount; ++k) {
        transmitFields_[k]->setFieldText(QString::number(station_.channels[k].transmitKhz));
    }
    fillTimer_->stop();
}

// Stored in the order the fields stand, so a field that does not convert
// leaves the ones before it stored. A name the operator did not edit stays
// as it was read: the field shows it fitted to seven places, and storing
// that would cut a longer name and pad a shorter one.
void ChannelDialog::onOk() {
    for (int k = 1; k <= channelCount; ++k) {
        if (nameFields_[k]->edited()) {
            station_.channels[k].name = nameFields_[k]->fieldText();
        }
    }
    for (int k = 1; k <= channelCount; ++k) {
        station_.channels[k].receiveKhz = fieldKhz(*receiveFields_[k]);
    }
    for (int k = 1; k <= channelCount; ++k) {
        station_.channels[k].transmitKhz = fieldKhz(*transmitFields_[k]);
    }
    saveSettings(station_, station_.startKhz);
    hide();
}

void ChannelDialog::onCancel() {
    // Re-arming a timer that still runs leaves its period as it is.
    if (!fillTimer_->isActive()) {
        fillTimer_->start();
    }
    hide();
}
