// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// A label of the main window: fixed size, coloured background, text at the
// top, and a click handler for the left button released over it.
class IndicatorLabel : public QLabel {
    Q_OBJECT
public:
    IndicatorLabel(const QFont& font, Qt::Alignment horizontal, QWidget* parent = nullptr);

    void setBackground(const QColor& colour);
    QColor background() const;

    void setOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    std::function<void()> onClick_;
};
