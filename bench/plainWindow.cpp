// SPDX-License-Identifier: GPL-3.0-or-later
// The second yardstick for the program's start-up: a plain Qt Widgets
// window with only a label in bold Tahoma 32 px, a slider and a push button,
// laid out by Qt and drawn in Qt's own style and fonts but for the label's
// face (from fonts-wine, the one font file it loads). Against it the figure
// says what the program costs beyond the least a window of its kind takes;
// against comparableWindow.cpp, what it costs beyond its own kinds of
// controls and fonts.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("plain window"));
    window.resize(393, 105);
    auto* layout = new QVBoxLayout(&window);

    auto* frequency = new QLabel(QStringLiteral("27200"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(32);
    bold.setBold(true);
    frequency->setFont(bold);
    layout->addWidget(frequency);
    layout->addWidget(new QSlider(Qt::Horizontal));
    layout->addWidget(new QPushButton(QStringLiteral("PUSH TO TALK")));

    window.show();
    return QApplication::exec();
}
