// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start-up and memory: the smallest Qt
// Widgets program that shows one empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(393, 105);
    window.show();
    return QApplication::exec();
}
