#pragma once

#include "radioLink/stationState.h"

#include <QWidget>

class TForm1;

// The band-limits dialog: two sliders for FreqMax and FreqMin.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2(StationState& station, TForm1& form1, QWidget* parent = nullptr);

private:
    StationState& station_;
    TForm1& form1_;
};
