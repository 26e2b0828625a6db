#pragma once

#include "radioLink/radioLink.h"
#include "radioLink/stationState.h"

#include <QWidget>

class HelpViewer;

// The main window: display, tuning slider, channel buttons, push-to-talk.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    TForm1(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent = nullptr);

    // The two dialogs the display opens (VFO mode: band limits; memory mode: channels).
    void setDialogs(QWidget* form2, QWidget* form3);

private:
    StationState& station_;
    RadioLink& link_;
    HelpViewer& help_;
    QWidget* form2_ = nullptr;
    QWidget* form3_ = nullptr;
};
