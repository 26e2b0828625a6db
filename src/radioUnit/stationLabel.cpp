#include "stationLabel.h"

#include "main/errorHandler.h"

#include <QMouseEvent>

StationLabel::StationLabel(const QFont& font, Qt::Alignment horizontal, QWidget* parent)
    : QLabel(parent) {
    setFont(font);
    setAlignment(horizontal | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    setWordWrap(false);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
}

void StationLabel::setBackground(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

QColor StationLabel::background() const {
    return palette().color(QPalette::Window);
}

void StationLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
}

void StationLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    if (onClick_ && rect().contains(event->position().toPoint())) {
        Guarded([&] { onClick_(); });
    }
}
