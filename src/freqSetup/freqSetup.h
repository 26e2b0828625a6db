#pragma once

#include "radioLink/stationState.h"

#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class TForm1;
class TrackBar;

// The band-limits dialog: two sliders for FreqMax and FreqMin in 5 kHz steps
// over 26000 .. 28000 kHz, kept at least 50 kHz apart. Filled once from the
// station state a second after it is created; OK applies the limits to the
// station state and the main slider, CANCEL only hides. The settings file is
// written elsewhere (OFF, the channel dialog's OK).
class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(StationState& station, TForm1& form1, QWidget* parent = nullptr);

    void Timer1Timer();
    void TrackBar1Change();
    void TrackBar2Change();
    void Button2Click();
    void Button1Click();

    QFrame* Panel1;
    QLabel* Label3;
    TrackBar* TrackBar1; // upper limit
    TrackBar* TrackBar2; // lower limit
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1; // CANCEL
    QPushButton* Button2; // OK
    QTimer Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StationState& station_;
    TForm1& form1_;
};
