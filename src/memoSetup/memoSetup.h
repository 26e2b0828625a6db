#pragma once

#include "radioLink/stationState.h"

#include <QWidget>

// The channel-memory dialog: name, receive and transmit frequency of the
// eight channels.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(StationState& station, QWidget* parent = nullptr);

private:
    StationState& station_;
};
