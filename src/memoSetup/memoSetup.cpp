#include "memoSetup.h"

TForm3::TForm3(StationState& station, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      station_(station) {
    setWindowTitle(QStringLiteral("memoSetup"));
    setFixedSize(401, 275);
    setAttribute(Qt::WA_QuitOnClose, false);
}
