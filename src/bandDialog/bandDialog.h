// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class Slider;
class StationCore;

// The band-limits dialog: two sliders for the VFO band's upper and lower
// limits in 5 kHz steps over 26000 .. 28000 kHz, kept at least 50 kHz apart.
// Filled once from the station state a second after it is created; OK
// applies the limits to the station, which narrows its tuning range at once;
// CANCEL only hides. The settings file is written elsewhere (OFF, the channel
// dialog's OK).
class BandDialog : public QWidget {
    Q_OBJECT
public:
    explicit BandDialog(StationCore& core, QWidget* parent = nullptr);

    void onFill();
    void onUpperChanged();
    void onLowerChanged();
    void onOk();
    void onCancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StationCore& core_;
    QLabel* titleLabel_ = nullptr;
    Slider* upperSlider_ = nullptr;
    Slider* lowerSlider_ = nullptr;
    QLabel* upperLabel_ = nullptr;
    QLabel* lowerLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QTimer* fillTimer_ = nullptr;
};
