// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's idle memory: the smallest Qt Widgets
// program that shows one empty window. It draws no text, so it holds none of
// fontconfig's configuration and caches: against it the memory figure keeps
// the meaning its limit was set with (comparableWindow.cpp, the start-up's
// yardstick, holds them and would flatter it).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(393, 105);
    window.show();
    return QApplication::exec();
}
