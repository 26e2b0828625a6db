#pragma once

#include "maskedField.h"
#include "radioLink/stationState.h"

#include <QTimer>
#include <QWidget>

class QFrame;
class QPushButton;

// The channel-memory dialog: name, receive and transmit frequency of the
// eight channels. Filled from the station state one second after it is
// created and one second after each CANCEL; OK stores the fields and saves
// the settings file.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(StationState& station, QWidget* parent = nullptr);

    // Field n: 1 .. 8 the names, 9 .. 16 the receive and 17 .. 24 the
    // transmit frequencies of channels 1 .. 8.
    MaskedField* field(int n) const;

    void Timer1Timer();
    void Button1Click();
    void Button2Click();

    QFrame* Panel1;
    MaskedField* MaskEdit1;
    MaskedField* MaskEdit2;
    MaskedField* MaskEdit3;
    MaskedField* MaskEdit4;
    MaskedField* MaskEdit5;
    MaskedField* MaskEdit6;
    MaskedField* MaskEdit7;
    MaskedField* MaskEdit8;
    MaskedField* MaskEdit9;
    MaskedField* MaskEdit10;
    MaskedField* MaskEdit11;
    MaskedField* MaskEdit12;
    MaskedField* MaskEdit13;
    MaskedField* MaskEdit14;
    MaskedField* MaskEdit15;
    MaskedField* MaskEdit16;
    MaskedField* MaskEdit17;
    MaskedField* MaskEdit18;
    MaskedField* MaskEdit19;
    MaskedField* MaskEdit20;
    MaskedField* MaskEdit21;
    MaskedField* MaskEdit22;
    MaskedField* MaskEdit23;
    MaskedField* MaskEdit24;
    QPushButton* Button1;
    QPushButton* Button2;
    QTimer Timer1;

private:
    StationState& station_;
};
