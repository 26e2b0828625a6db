#include "freqSetup.h"

#include "radioUnit/radioUnit.h"

TForm2::TForm2(StationState& station, TForm1& form1, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      station_(station), form1_(form1) {
    setWindowTitle(QStringLiteral("frequensy_setup"));
    setFixedSize(393, 136);
    setAttribute(Qt::WA_QuitOnClose, false);
}
