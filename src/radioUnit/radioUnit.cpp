#include "radioUnit.h"

#include "main/windowPlacement.h"

TForm1::TForm1(StationState& station, RadioLink& link, HelpViewer& help, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      station_(station), link_(link), help_(help) {
    setWindowTitle(QStringLiteral("ZELVAR "));
    setFixedSize(393, 105);
    CentreOnScreen(*this);
    show();
}

void TForm1::setDialogs(QWidget* form2, QWidget* form3) {
    form2_ = form2;
    form3_ = form3;
}
