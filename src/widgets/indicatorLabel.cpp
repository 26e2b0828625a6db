// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/indicatorLabel.h"

#include "widgets/errorBox.h"

#include <QMouseEvent>

IndicatorLabel::IndicatorLabel(const QFont& font, Qt::Alignment horizontal, QWidget* parent)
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

// The background is fixed whatever the desktop's theme, so the text on it is
// too: black, as on a light theme, or a dark theme's light text would be
// barely legible on aqua, yellow and red.
void IndicatorLabel::setBackground(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
}

QColor IndicatorLabel::background() const {
    return palette().color(QPalette::Window);
}

void IndicatorLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
}

void IndicatorLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    if (onClick_ && rect().contains(event->position().toPoint())) {
        guarded([&] { onClick_(); });
    }
}
