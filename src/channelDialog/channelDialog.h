// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "radio/stationState.h"

#include <QWidget>

class MaskedField;
class QPushButton;
class QTimer;

// The channel-memory dialog: name, receive and transmit frequency of the
// eight channels. Filled from the station state one second after it is
// created and one second after each CANCEL; OK stores the fields and saves
// the settings file.
class ChannelDialog : public QWidget {
    Q_OBJECT
public:
    explicit ChannelDialog(StationState& station, QWidget* parent = nullptr);

    void onFill();
    void onOk();
    void onCancel();

private:
    void buildFields();
    void nameFieldsForScreenReaders();
    void buildButtons();
    void orderTabs();

    StationState& station_;
    ChannelTable<MaskedField*> nameFields_;
    ChannelTable<MaskedField*> receiveFields_;
    ChannelTable<MaskedField*> transmitFields_;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QTimer* fillTimer_ = nullptr;
};
