#pragma once

class QWidget;

// Puts a top-level window in the middle of its screen's available area.
void CentreOnScreen(QWidget& window);
