// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start-up: a small, plainly written Qt
// Widgets program with the same kinds of controls and the same fonts as the
// main window, drawing text in them. It loads the three font files the
// program loads from fonts-wine, and shows in a window of the main window's
// size a label in bold Tahoma 32 px, a label in Tahoma 19 px, a slider with
// ticks and a push button with its caption in the bitmap face "MS Sans
// Serif" 11 px. It does nothing else: no settings, no dialogs, no icon, no
// network library; so what the program takes beyond it is the program's own.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

namespace {

QFont fontOf(const QString& family, int pixelHeight, bool bold) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf", "tahomabd.ttf"}) {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") +
                                          QLatin1String(file));
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("comparable window"));
    window.setFixedSize(393, 105);
    window.setFont(fontOf(QStringLiteral("MS Sans Serif"), 11, false));

    QLabel frequency(QStringLiteral("27200"), &window);
    frequency.setFont(fontOf(QStringLiteral("Tahoma"), 32, true));
    frequency.setGeometry(184, 0, 169, 41);
    QLabel receive(QStringLiteral("RX-"), &window);
    receive.setFont(fontOf(QStringLiteral("Tahoma"), 19, false));
    receive.setGeometry(144, 0, 41, 25);
    QSlider slider(Qt::Horizontal, &window);
    slider.setRange(0, 5600);
    slider.setTickInterval(20);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setGeometry(0, 48, 393, 17);
    QPushButton button(QStringLiteral("PUSH TO TALK"), &window);
    button.setGeometry(0, 72, 393, 33);

    window.show();
    return QApplication::exec();
}
